#pragma once
// Character boundaries in the system code page (UTF-8), so that no multi-byte character is
// ever split or mistaken for a pattern letter.

// Bytes of the character that starts at p, never reaching past end. A malformed sequence
// counts as its valid prefix (at least one byte).
inline int Utf8CharLength(const char *p, const char *end)
{
    const auto lead = static_cast<unsigned char>(*p);
    int need = 1;
    if (lead >= 0xF0 && lead <= 0xF4)
        need = 4;
    else if (lead >= 0xE0 && lead <= 0xEF)
        need = 3;
    else if (lead >= 0xC2 && lead <= 0xDF)
        need = 2;
    int length = 1;
    while (length < need && p + length < end && (static_cast<unsigned char>(p[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

inline bool IsAsciiByte(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}
