#include "datetime/FormatSettings.h"

#include <mutex>

namespace {

// The window's thread replaces the settings while the log writer formats with them, so the
// pointer swap is guarded; readers keep their own snapshot.
std::mutex &SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const TFormatSettings> &CurrentSettings()
{
    static std::shared_ptr<const TFormatSettings> current;
    return current;
}

} // namespace

std::shared_ptr<const TFormatSettings> FormatSettings()
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    auto &current = CurrentSettings();
    if (!current)
        current = std::make_shared<const TFormatSettings>(ReadRegionalSettings());
    return current;
}

void SetFormatSettings(TFormatSettings settings)
{
    auto replacement = std::make_shared<const TFormatSettings>(std::move(settings));
    std::lock_guard<std::mutex> lock(SettingsMutex());
    CurrentSettings().swap(replacement);
}

void ReloadRegionalSettings()
{
    SetFormatSettings(ReadRegionalSettings());
}
