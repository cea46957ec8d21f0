/*
 * Parses, edits and rebuilds command lines, and keeps one shared instance for the process. Both
 * Init functions turn their input into an argument vector and hand it to parse(), which replaces
 * the earlier content. A switch lives in two places that must change together: switches_ answers
 * lookups, and switch_order_ keeps the order in which GetArgv writes them out.
 */
#include "include/cef_command_line.h"

#include <mutex>

namespace {
std::mutex g_globalMutex;
CefRefPtr<CefCommandLine> g_global;
} // namespace

void cefSetGlobalCommandLine(CefRefPtr<CefCommandLine> commandLine)
{
    // The lock covers only the pointer. Callers of GetGlobalCommandLine share the object itself,
    // and its contents are not guarded here.
    std::lock_guard<std::mutex> lock(g_globalMutex);
    g_global = commandLine;
}

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine()
{
    return new CefCommandLine();
}

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine()
{
    std::lock_guard<std::mutex> lock(g_globalMutex);
    return g_global;
}

CefRefPtr<CefCommandLine> CefCommandLine::Copy() const
{
    CefRefPtr<CefCommandLine> copy = CreateCommandLine();
    copy->program_ = program_;
    copy->switches_ = switches_;
    // The order is copied with the map, so that the copy writes its switches in the same sequence.
    copy->switch_order_ = switch_order_;
    copy->arguments_ = arguments_;
    return copy;
}

void CefCommandLine::InitFromArgv(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    // A null argv gives an empty list. A null entry becomes an empty string, so the entries after
    // it keep their positions.
    for (int i = 0; i < argc && argv; ++i)
        args.push_back(argv[i] ? argv[i] : "");
    parse(args);
}

void CefCommandLine::InitFromString(const CefString& command_line)
{
    std::vector<std::string> args;
    std::string current;
    bool quoted = false;
    // Set once a quote is seen, so that an empty pair of quotes still counts as an argument. The
    // input app "" "a b" gives three: app, an empty string, and a b.
    bool any = false;
    for (char c : command_line.ToString()) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any || !current.empty())
                args.push_back(current);
            current.clear();
            any = false;
        } else {
            current.push_back(c);
        }
    }
    // The last argument has no blank after it to end it, so it is added here, even when its quote
    // was left open.
    if (any || !current.empty())
        args.push_back(current);
    parse(args);
}

void CefCommandLine::parse(const std::vector<std::string>& argv)
{
    Reset();
    if (argv.empty())
        return;
    program_ = argv[0];
    bool switchesDone = false;
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (!switchesDone && a == "--") {
            switchesDone = true;
            continue;
        }
        // A lone "-" is too short to match and stays a plain argument. One or two leading dashes
        // are stripped, and the split is at the first '=': --x=a=b gives the switch x with the
        // value a=b.
        if (!switchesDone && a.size() > 1 && a[0] == '-') {
            const std::string body = a.substr(a[1] == '-' ? 2 : 1);
            const size_t eq = body.find('=');
            if (eq == std::string::npos)
                AppendSwitchWithValue(body, CefString());
            else
                AppendSwitchWithValue(body.substr(0, eq), body.substr(eq + 1));
            continue;
        }
        arguments_.push_back(a);
    }
}

void CefCommandLine::Reset()
{
    program_.clear();
    switches_.clear();
    switch_order_.clear();
    arguments_.clear();
}

void CefCommandLine::GetArgv(std::vector<CefString>& argv) const
{
    argv.push_back(program_);
    for (const auto& name : switch_order_) {
        // at() throws for a name missing from the map, so switch_order_ must not hold a name that
        // switches_ lacks.
        const CefString value = switches_.at(name);
        argv.push_back(value.empty() ? "--" + name.ToString() : "--" + name.ToString() + "=" + value.ToString());
    }
    if (!arguments_.empty()) {
        // The separator makes parse() take what follows as plain arguments, even those that begin
        // with a dash.
        argv.push_back("--");
        for (const auto& a : arguments_)
            argv.push_back(a);
    }
}

CefString CefCommandLine::GetCommandLineString() const
{
    std::vector<CefString> argv;
    GetArgv(argv);
    std::string out;
    for (const auto& a : argv) {
        if (!out.empty())
            out.push_back(' ');
        const std::string s = a.ToString();
        // Quotes go around the whole argument, so --x=a b is written as "--x=a b" and
        // InitFromString reads it as one argument again.
        out += s.find(' ') == std::string::npos ? s : "\"" + s + "\"";
    }
    return out;
}

CefString CefCommandLine::GetSwitchValue(const CefString& name) const
{
    auto it = switches_.find(name);
    return it == switches_.end() ? CefString() : it->second;
}

void CefCommandLine::AppendSwitchWithValue(const CefString& name, const CefString& value)
{
    // Setting a switch again replaces its value but keeps its first position, so it is written out
    // once.
    if (!switches_.count(name))
        switch_order_.push_back(name);
    switches_[name] = value;
}

void CefCommandLine::PrependWrapper(const CefString& wrapper)
{
    // The old program has to be saved as the first argument before the next line overwrites it.
    arguments_.insert(arguments_.begin(), program_);
    program_ = wrapper;
}
