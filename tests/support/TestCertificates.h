#pragma once
#include <string>

// A throw-away certificate authority and a server certificate it signed, for 127.0.0.1 and localhost.
// Everything is generated at run time into a fresh temporary folder that is removed again with the object.
class TestCertificates
{
public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // Generates the keys and certificates; false (with error()) when OpenSSL or the file system fails.
    bool generate();

    std::string caCertPath() const { return m_dir.empty() ? std::string() : m_dir + "/ca.pem"; }
    std::string serverCertPath() const { return m_dir.empty() ? std::string() : m_dir + "/server.pem"; }
    std::string serverKeyPath() const { return m_dir.empty() ? std::string() : m_dir + "/server.key"; }
    std::string error() const { return m_error; }

private:
    void removeFolder();

    std::string m_dir;
    std::string m_error;
};
