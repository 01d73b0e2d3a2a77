#pragma once
// Client of the platform's IP-preferences (firewall) service on the local
// Unix stream socket "/tmp/ipprefs.socket" (under the installation root):
// length-prefixed one-line requests of comma-separated fields, each answered
// "success" or with a refusal text.

#include <string>

namespace ipprefs_mod {

class IpPrefsModException {
public:
    explicit IpPrefsModException(const std::string& msg) : _msg(msg) {}
    const std::string& getMessage() const { return _msg; }

private:
    std::string _msg;
};

class IpPrefsMod {
public:
    IpPrefsMod();
    explicit IpPrefsMod(const char* portTag);
    ~IpPrefsMod();
    IpPrefsMod(const IpPrefsMod&) = delete;
    IpPrefsMod& operator=(const IpPrefsMod&) = delete;

    bool addPort(const char* tag, const char* port, const char* text, bool flag1, bool flag2, const char* t1,
                 const char* t2, const char* t3, const char* t4) const;
    bool addPort(const char* tag, int port, const char* text, bool flag1, bool flag2, const char* t1,
                 const char* t2, const char* t3, const char* t4) const;
    bool deletePort(const char* tag) const;
    bool deletePort() const { return deletePort(_portTag.c_str()); }
    bool changePort(const char* tag, const char* port, bool noWait = false) const;
    bool changePort(const char* tag, int port, bool noWait = false) const;
    bool changePort(int port, bool noWait = false) const { return changePort(_portTag.c_str(), port, noWait); }
    bool enablePort(const char* tag, bool noWait = false) const;
    bool enablePort(bool noWait = false) const { return enablePort(_portTag.c_str(), noWait); }
    bool disablePort(const char* tag, bool noWait = false) const;
    bool disablePort(bool noWait = false) const { return disablePort(_portTag.c_str(), noWait); }

    // Opens the connection; every failure raises IpPrefsModException.
    static int client_conn(const char* serverPath);
    bool send_request(const std::string& request, bool noWait) const;

    // The service's socket path under the installation root.
    static std::string serverPath();

private:
    int _serverFd = -1;
    std::string _portTag;
};

}  // namespace ipprefs_mod

class SdlFirewall {
public:
    // Opens the port under the tag ("change", then "enable", each waiting for
    // the service's reply). 0 on success; -1 with the reason in error.
    static int openPort(const char* tag, int port, std::string& error);
};
