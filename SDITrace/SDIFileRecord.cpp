// The XML trace records: cluster, host, tag, source and the line's text
// with the characters that would break the record replaced.
#include "SDITrace/SDIFile.h"

namespace {

void stripIt(std::string& s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '&' || c == '<' || c == '>') c = '*';
}

struct XmlWriter {
    std::string out;
    void element(const char* name, const char* value)
    {
        if (value == nullptr || *value == '\0') {
            out += "<";
            out += name;
            out += "/>";
            return;
        }
        out += "<";
        out += name;
        out += ">";
        out += value;
        out += "</";
        out += name;
        out += ">";
    }
};

}  // namespace

void SDIFile::writeInfoToFile(FILE* stream, const char* tag, const char* device, const char* key, const char* value)
{
    XmlWriter x;
    x.element("Cluster", m_ClusterID);
    x.element("ZQHost", m_NodeID);
    bool tagged = tag != nullptr && *tag != '\0';
    x.element("TraceType", tagged ? (std::strncmp(tag, "Alarm", 5) == 0 ? "Alarm" : "Trace") : nullptr);
    x.element("CTag", tag);
    x.element("SrcDev", device);
    x.element("SrcIp", nullptr);
    x.element("CTMapKey", key);
    x.element("CTMapVal", value);
    x.element("info", nullptr);
    x.out += "</trace>\n";
    fwrite(x.out.data(), x.out.size(), stream);
}

void SDIFile::writeInfoToFile(FILE* stream, const char* text)
{
    writeRecord(stream, nullptr, nullptr, nullptr, text, true);
}

void SDIFile::writeSourceInfoToFile(FILE* stream, const char* tag, const char* address, const char* device,
                                    const char* text)
{
    writeRecord(stream, tag, address, device, text, false);
}

void SDIFile::writeRecord(FILE* stream, const char* tag, const char* address, const char* device, const char* text,
                          bool plain)
{
    XmlWriter x;
    x.element("Cluster", m_ClusterID);
    x.element("ZQHost", m_NodeID);
    bool tagged = tag != nullptr && *tag != '\0';
    const char* type = tagged ? (std::strncmp(tag, "Alarm", 5) == 0 ? "Alarm" : "Trace") : nullptr;
    x.element("TraceType", plain ? "Trace" : type);
    x.element("CTag", tag);
    x.element("SrcDev", device);
    x.element("SrcIp", address);
    x.element("CTMapKey", nullptr);
    x.element("CTMapVal", nullptr);
    std::string info = std::string(m_SystemName) + (text ? text : "");
    stripIt(info);
    x.out += "<info>" + info + "</info>";
    x.out += "</trace>\n";
    fwrite(x.out.data(), x.out.size(), stream);
}
