/*
 * Holds a command line in parsed form, with the program, the switches and the plain arguments kept
 * apart. An object comes from a static method, as the constructor is private, and is then filled
 * from an argument array, from one string or by the append methods. The global instance describes
 * this process.
 */
#pragma once

#include <map>
#include <vector>

#include "include/cef_base.h"

// A program's command line: "--name=value" and "--name" switches (also with one dash), then arguments; "--" ends
// the switches.
class CefCommandLine : public CefBaseRefCounted
{
public:
    typedef std::vector<CefString> ArgumentList;
    typedef std::map<CefString, CefString> SwitchMap;

    static CefRefPtr<CefCommandLine> CreateCommandLine();
    // The command line of this process (set by CefExecuteProcess).
    static CefRefPtr<CefCommandLine> GetGlobalCommandLine();

    bool IsValid() const { return true; }
    bool IsReadOnly() const { return false; }
    CefRefPtr<CefCommandLine> Copy() const;
    void InitFromArgv(int argc, const char* const* argv);
    void InitFromString(const CefString& command_line);
    void Reset();
    void GetArgv(std::vector<CefString>& argv) const;
    CefString GetCommandLineString() const;
    CefString GetProgram() const { return program_; }
    void SetProgram(const CefString& program) { program_ = program; }
    bool HasSwitches() const { return !switches_.empty(); }
    bool HasSwitch(const CefString& name) const { return switches_.count(name) > 0; }
    // An empty result does not prove that the switch is missing, since AppendSwitch stores an
    // empty value for "--name"; ask HasSwitch to tell the two apart.
    CefString GetSwitchValue(const CefString& name) const;
    // Replaces whatever the caller's map held; nothing is merged.
    void GetSwitches(SwitchMap& switches) const { switches = switches_; }
    void AppendSwitch(const CefString& name) { AppendSwitchWithValue(name, CefString()); }
    void AppendSwitchWithValue(const CefString& name, const CefString& value);
    bool HasArguments() const { return !arguments_.empty(); }
    void GetArguments(ArgumentList& arguments) const { arguments = arguments_; }
    void AppendArgument(const CefString& argument) { arguments_.push_back(argument); }
    void PrependWrapper(const CefString& wrapper);

private:
    CefCommandLine() = default;
    void parse(const std::vector<std::string>& argv);

    CefString program_;
    // One value per name, compared byte by byte, so "Lang" and "lang" are two switches. The map
    // sorts by name, so any other order of the names needs a list of its own.
    SwitchMap switches_;
    std::vector<CefString> switch_order_;
    ArgumentList arguments_;
    IMPLEMENT_REFCOUNTING(CefCommandLine);
};
