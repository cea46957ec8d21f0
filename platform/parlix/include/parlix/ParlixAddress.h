#pragma once
#include <map>
#include <string>

// A signalling address "scheme://host[:port][/path][?query]": the client connects to host and port, the endpoint
// reads the room and the user from path and query. The scheme is not interpreted.
class ParlixAddress
{
public:
    static constexpr unsigned short kDefaultPort = 18081;

    // False (and an empty address) when the text has no "://" or no host, or the port is not 1..65535.
    bool parse(const std::string& url);

    const std::string& host() const { return m_host; }
    unsigned short port() const { return m_port; }
    const std::string& path() const { return m_path; }
    // Query parameters, percent-decoded; the first of repeated keys wins.
    const std::map<std::string, std::string>& query() const { return m_query; }
    std::string queryValue(const std::string& key) const;

    static std::string percentDecode(const std::string& text);
    static std::string percentEncode(const std::string& text);

private:
    std::string m_host;
    unsigned short m_port = 0;
    std::string m_path;
    std::map<std::string, std::string> m_query;
};
