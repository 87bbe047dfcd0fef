// The formatter takes patterns and values from the regional settings and from callers. For any
// pattern and any value it writes at most 256 bytes or refuses the value with EConvertError.
// The first byte picks the settings, the next eight are the value, the rest is the pattern.
#include "base/Exception.h"
#include "datetime/FormatSettings.h"
#include "datetime/Formatter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const TFormatSettings &Settings(uint8_t choice)
{
    static const TFormatSettings defaults;
    static const TFormatSettings chinese = RegionalSettingsForLocale(QStringLiteral("zh_CN"));
    static const TFormatSettings japanese = RegionalSettingsForLocale(QStringLiteral("ja_JP"));
    static const TFormatSettings noSeparators = [] {
        TFormatSettings s;
        s.dateSeparator = 0;
        s.timeSeparator = 0;
        s.timeAMString.clear();
        s.longMonthNames[0] = QByteArray(300, 'x');
        return s;
    }();
    switch (choice % 4) {
    case 0: return defaults;
    case 1: return chinese;
    case 2: return japanese;
    default: return noSeparators;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    TDateTime value;
    std::memcpy(&value, data + 1, sizeof value);
    const QByteArray pattern(reinterpret_cast<const char *>(data + 9), qsizetype(size - 9));
    try {
        const QByteArray text = FormatDateTime(pattern, value, Settings(data[0]));
        if (text.size() > MaxFormattedLength) {
            std::fprintf(stderr, "%lld bytes formatted\n", static_cast<long long>(text.size()));
            std::abort();
        }
    } catch (const EConvertError &) {
    }
    return 0;
}
