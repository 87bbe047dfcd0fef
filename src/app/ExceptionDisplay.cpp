/*
 * Turns exceptions into the text of error boxes and shows them through the message presenter. The
 * program's own Exception types show their Message. Other std::exceptions show what(), prefixed
 * with their demangled class name. EAbort is passed over silently, and start-up failures get a
 * separate fixed-form text with their own caption.
 */
#include "app/ExceptionDisplay.h"

#include "base/Exception.h"
#include "data/MsgBox.h"

#include <QCoreApplication>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QString ClassName(const std::exception &error)
{
    const char *mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, which is freed here with std::free; if demangling
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

QString MessageOf(const std::exception &error)
{
    if (auto *own = dynamic_cast<const Exception *>(&error))
        return own->Message();
    return QString::fromLocal8Bit(error.what());
}

}

QString ExceptionDisplayText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void ShowException(const std::exception &error)
{
    if (dynamic_cast<const EAbort *>(&error))
        return;
    QString text = ExceptionDisplayText(MessageOf(error));
    if (!dynamic_cast<const Exception *>(&error))
        text = ClassName(error) + QStringLiteral(": ") + text;
    MessagePresenter().Show(text, QCoreApplication::applicationName(),
                            MessageStyle::IconError | MessageStyle::Ok);
}

QString StartupFailureText(const std::exception &error, const QString &moduleName)
{
    const QString message = MessageOf(error);
    // Unlike the display text, only a trailing "." suppresses the stop, so "abc!" becomes "abc!.".
    const QString stop = message.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    // There is no faulting code address to report from a C++ exception; the address of the
    // exception object at least tells two failures of one run apart.
    const QString address = QStringLiteral("%1").arg(quintptr(&error), 16, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Exception %1 in module %2 at %3.\r\n%4%5\r\n")
        .arg(ClassName(error), moduleName, address, message, stop);
}

void ShowStartupFailure(const std::exception &error, const QString &moduleName)
{
    MessagePresenter().Show(StartupFailureText(error, moduleName), QStringLiteral("Application Error"),
                            MessageStyle::IconError | MessageStyle::Ok);
}
