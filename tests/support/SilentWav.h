#pragma once
#include <cstdint>
#include <string>

// A WAV file of 16 kHz mono 16-bit silence lasting ms milliseconds: sound files for the SDK to time.
inline std::string silentWav(int ms)
{
    const uint32_t data = static_cast<uint32_t>(32 * ms);
    std::string out = "RIFF";
    auto le = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    le(36 + data, 4);
    out += "WAVEfmt ";
    le(16, 4); // format chunk size
    le(1, 2); // PCM
    le(1, 2); // mono
    le(16000, 4); // sample rate
    le(32000, 4); // byte rate
    le(2, 2); // block align
    le(16, 2); // bits per sample
    out += "data";
    le(data, 4);
    return out + std::string(data, '\0');
}
