/*
 * Routes each message box through one swappable presenter held in g_presenter, which starts as the
 * stderr writer. MsgBox maps its flags to a style and hands the text and a fixed caption to
 * whichever presenter is installed.
 */
#include "data/MsgBox.h"

#include <cstdio>

namespace {

class TStderrPresenter : public IMessagePresenter {
public:
    int Show(const QString &text, const QString &caption, int) override
    {
        const QByteArray line = (caption + QStringLiteral(": ") + text + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        std::fflush(stderr);
        return DialogResult::Ok;
    }
};

TStderrPresenter g_defaultPresenter;
IMessagePresenter *g_presenter = &g_defaultPresenter;

// Worked example: flags 4 becomes 4 | 32 = 36, which is Yes/No with the question icon; flags 16
// falls to default and stays 16.
int StyleForFlags(int flags)
{
    switch (flags) {
    case 0:
        return MessageStyle::IconInformation;
    case MessageStyle::YesNo:
        return MessageStyle::YesNo | MessageStyle::IconQuestion;
    default:
        return flags;
    }
}

} // namespace

IMessagePresenter *SetMessagePresenter(IMessagePresenter *presenter)
{
    IMessagePresenter *previous = g_presenter;
    g_presenter = presenter ? presenter : &g_defaultPresenter;
    return previous;
}

IMessagePresenter &MessagePresenter()
{
    return *g_presenter;
}

int MsgBox(const QString &text, int flags)
{
    return g_presenter->Show(text, QStringLiteral("系统提示"), StyleForFlags(flags));
}
