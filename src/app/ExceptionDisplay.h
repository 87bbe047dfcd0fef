#pragma once
#include <QString>
#include <exception>
#include <stdexcept>

// The text that the default exception display shows for a message: a full stop is appended
// when the last character lies above the full stop itself (letters, digits, CJK characters),
// so "abc" reads "abc." while "abc.", "abc!" and "abc)" stay as they are.
QString ExceptionDisplayText(const QString &message);

// Shows an exception that left an event handler: nothing for EAbort, else an error box with the
// application title as caption. The program goes on afterwards.
void ShowException(const std::exception &error);

// Runs a handler's body and shows what escapes it, after the body's clean-up has run, instead of
// letting it unwind through Qt's signal and event code, which is not built to be unwound. Every
// slot that the operator can trigger runs its body through this.
template <typename Body>
void ShowingExceptions(Body &&body)
{
    try {
        body();
    } catch (const std::exception &error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("未知的异常"));
    }
}

// The box for an exception that escaped start-up, before the message loop ran.
QString StartupFailureText(const std::exception &error, const QString &moduleName);
void ShowStartupFailure(const std::exception &error, const QString &moduleName);
