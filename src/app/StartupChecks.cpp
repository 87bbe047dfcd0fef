/*
 * Start-up checks: a failure when neither database backend is available, and a font substitution
 * for the font name that the window asks for.
 */
#include "app/StartupChecks.h"

#include "base/Exception.h"

#include <QFont>
#include <QStringList>

void RequireDatabaseDrivers(const BackendAvailability &available)
{
    // One backend is enough. Only when both sqlite and sqlServer are false is the failure thrown,
    // with ResultCode::Fail and the text of the missing backends.
    if (available.sqlite || available.sqlServer)
        return;
    throw EOleException(QStringLiteral("Error creating object.  Please verify that a database library (%1) has been "
                                       "properly installed")
                            .arg(MissingBackendsText()),
                        ResultCode::Fail);
}

void RequireDatabaseDrivers()
{
    RequireDatabaseDrivers(AvailableBackends());
}

void InstallCjkFontSubstitutes()
{
    const QStringList substitutes = {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                                     QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), substitutes);
}
