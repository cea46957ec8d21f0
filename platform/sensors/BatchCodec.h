#pragma once
#include <string>

namespace sensors_analytics {

// The request body of a batch: "data_list=" + URL-encoded base64 of the gzip'd JSON array, then "&gzip=1".
class BatchCodec
{
public:
    static std::string Encode(const std::string& json);
    // The JSON array of a request body; empty when the body is not a batch.
    static std::string Decode(const std::string& body);

    static std::string Gzip(const std::string& data);
    static std::string Gunzip(const std::string& data); // empty on damaged input
    static std::string Base64Encode(const std::string& data);
    static std::string Base64Decode(const std::string& text);
    static std::string UrlEncode(const std::string& text);
    static std::string UrlDecode(const std::string& text);
};

} // namespace sensors_analytics
