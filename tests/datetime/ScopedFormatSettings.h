#pragma once
// Puts regional settings in force for one test and restores the previous ones afterwards.
#include "datetime/FormatSettings.h"

class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(TFormatSettings settings) : m_saved(FormatSettings())
    {
        SetFormatSettings(std::move(settings));
    }
    ~ScopedFormatSettings() { SetFormatSettings(*m_saved); }
    ScopedFormatSettings(const ScopedFormatSettings &) = delete;
    ScopedFormatSettings &operator=(const ScopedFormatSettings &) = delete;

private:
    std::shared_ptr<const TFormatSettings> m_saved;
};
