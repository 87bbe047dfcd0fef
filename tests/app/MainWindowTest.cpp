/*
 * Tests the main window through a fixture that gives each test a fresh TfrmMain, shown centred,
 * made the active window and with pending events processed, so geometry, focus and icon checks see
 * the window as the operator would. Table-driven cases check each named child's parent, geometry
 * and text. Other tests check the initial states and how the date picker keeps a set value, takes
 * a picked day and refuses a value that is no date-time. The rest cover the display format each
 * regional setting gives, the tab order, and that closing ends the event loop while the window
 * stays alive.
 */
#include "app/Mainfrm.h"
#include "app/DateTimePicker.h"
#include "base/Exception.h"
#include "datetime/FormatSettings.h"
#include "generate/BusinessDate.h"

#include <QApplication>
#include <QIcon>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One row of the control table; a null text means the control's text is not compared at all, while
// an empty string demands an empty text.
struct ControlCase {
    const char *name;
    const char *parent;
    QRect geometry;
    const char *text;
};

class MainWindowTest : public ::testing::Test {
protected:
    // Runs before each test; activating the window and processing events lets focus land where the
    // form puts it and settles the frame geometry the centring test measures.
    void SetUp() override
    {
        window = std::make_unique<TfrmMain>();
        window->ShowCentred();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }
    // Finds a child by object name anywhere under the window and returns null when none has that
    // name, which callers assert against before use.
    QWidget *Child(const char *name) const { return window->findChild<QWidget *>(QString::fromLatin1(name)); }

    // Owned by the fixture and destroyed after each test, so no window state carries from one test
    // to the next.
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowTest, WindowHasItsCaptionSizeAndTitleBar)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("生成历史营业销售单(云仓库)"));
    EXPECT_EQ(window->size(), QSize(483, 230));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the border is fixed";
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    // None of the system menu, minimise, maximise or close hints may be set, while the title bar
    // stays.
    EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint));
    EXPECT_EQ(window->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(window->font().pixelSize(), 12);
}

TEST_F(MainWindowTest, WindowIsCentredWhenFirstShown)
{
    const QRect screen = window->screen()->availableGeometry();
    // A tolerance of 2 pixels allows for the halving in center() when frame and screen sizes
    // differ by an odd number.
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - screen.center().y()), 2);
}

TEST_F(MainWindowTest, ControlsHaveTheirParentsPlacesAndTexts)
{
    const ControlCase cases[] = {
        {"Panel3", "TfrmMain", QRect(1, 1, 481, 47), nullptr},
        {"btnConnect", "Panel3", QRect(341, 11, 89, 25), "连接数据库"},
        {"Panel1", "TfrmMain", QRect(1, 48, 480, 136), nullptr},
        {"Label13", "Panel1", QRect(131, 18, 62, 12), "营业日期:"},
        {"dtDate", "Panel1", QRect(199, 13, 122, 20), nullptr},
        {"btnCreate", "Panel1", QRect(341, 11, 89, 25), "生成库存数据"},
        {"edtAuditHint", "Panel1", QRect(25, 65, 427, 21), ""},
        {"Panel2", "TfrmMain", QRect(1, 184, 480, 46), nullptr},
        {"btnClose", "Panel2", QRect(341, 11, 89, 25), "关闭"},
    };
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *w = Child(c.name);
        // ASSERT ends this test on a missing control, before parentWidget() would be called on
        // null.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        EXPECT_EQ(w->geometry(), c.geometry);
        if (!c.text)
            continue;
        // The text is read through whichever of the three widget kinds the control is; any other
        // kind leaves it empty, so a row giving a non-empty text for such a control fails.
        QString text;
        if (auto *button = qobject_cast<QPushButton *>(w))
            text = button->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            text = edit->text();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    for (const char *panel : {"Panel1", "Panel2", "Panel3"}) {
        auto *frame = qobject_cast<QFrame *>(Child(panel));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frameShape(), QFrame::Box) << panel;
        EXPECT_EQ(frame->frameShadow(), QFrame::Sunken) << panel << ": lowered outside, raised inside";
    }
    EXPECT_TRUE(qobject_cast<QLabel *>(Child("Label13"))->alignment() & Qt::AlignRight);
}

TEST_F(MainWindowTest, InitialStates)
{
    EXPECT_FALSE(window->btnCreate()->isEnabled());
    EXPECT_TRUE(Child("btnConnect")->isEnabled());
    EXPECT_TRUE(Child("btnClose")->isEnabled());
    EXPECT_TRUE(window->edtAuditHint()->text().isEmpty());
    EXPECT_FALSE(window->edtAuditHint()->isReadOnly());
    // The picker starts on a fixed business date, not today; DateTime() holds the full value down
    // to milliseconds, and the near check pins that same value as a plain double.
    EXPECT_EQ(window->dtDate()->date(), QDate(2018, 12, 3));
    EXPECT_EQ(window->dtDate()->DateTime(), EncodeDateTime(2018, 12, 3, 12, 58, 30, 475));
    EXPECT_NEAR(window->dtDate()->DateTime(), 43437.54063049768, 1e-9);
    // The connection is configured on start-up but not opened.
    EXPECT_FALSE(window->acDavev().Connected());
    EXPECT_EQ(window->acDavev().ConnectionString(),
              QStringLiteral("Provider=SQLOLEDB.1;Password=lkjhgfdsazxcv;Persist Security Info=True;"
                             "User ID=sa;Initial Catalog=DaVev;Data Source=."));
    // The picker must hold the focus when the window first appears.
    EXPECT_EQ(QApplication::focusWidget(), window->dtDate());
}

TEST_F(MainWindowTest, PickingADayKeepsTheStoredTimeOfDay)
{
    // setDate stands for the operator's pick: the stored time of day, 12:58:30.475 from the
    // initial value, is carried onto 2024-01-15.
    window->dtDate()->setDate(QDate(2024, 1, 15));
    EXPECT_EQ(window->dtDate()->DateTime(), PickDay(InitialBusinessDate(), 2024, 1, 15));
    // The Unix-time check pins the same result independently of PickDay.
    EXPECT_EQ(DateTimeToUnixTime(window->dtDate()->DateTime()), 1705294710u);
}

TEST_F(MainWindowTest, ASetValueIsKeptExactlyAndIsNoPick)
{
    // Less than half a millisecond before midnight: shown as the next day, whose pick would carry
    // the value's time of day into that day, almost a whole day later.
    const TDateTime lastInstant = 45000.99999999999;  // 2023-03-15
    TDateTimePicker &picker = *window->dtDate();
    // SetDateTime stores the value as given, so the displayed date may differ from the day the
    // value falls on.
    picker.SetDateTime(lastInstant);
    EXPECT_EQ(picker.date(), QDate(2023, 3, 16));
    EXPECT_EQ(picker.DateTime(), lastInstant);
    // The operator's picks still reach the value afterwards.
    picker.setDate(QDate(2023, 3, 20));
    // The later pick combines the new day with the time of day of the set value.
    EXPECT_EQ(picker.DateTime(), PickDay(lastInstant, 2023, 3, 20));
}

TEST_F(MainWindowTest, AValueThatIsNoDateTimeLeavesThePickerAsItWas)
{
    TDateTimePicker &picker = *window->dtDate();
    const TDateTime before = picker.DateTime();
    // Each bad value must throw and leave DateTime() equal to the same earlier value, so a change
    // left behind by one bad value also fails the next round.
    for (TDateTime bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e9}) {
        EXPECT_THROW(picker.SetDateTime(bad), EConvertError) << bad;
        EXPECT_EQ(picker.DateTime(), before);
    }
    // Picking still works afterwards; a value left behind as NaN would refuse every pick.
    picker.setDate(QDate(2024, 1, 15));
    EXPECT_EQ(picker.DateTime(), PickDay(before, 2024, 1, 15));
}

TEST_F(MainWindowTest, ShowsTheProgramsIconInEverySize)
{
    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    // Every listed square size must be among the icon's available sizes.
    for (int side : {16, 32, 48, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    EXPECT_EQ(icon.cacheKey(), QApplication::windowIcon().cacheKey()) << "dialogs and boxes show it too";
}

// Sets an environment variable for the guard's lifetime; puts back the old value, or unsets it.
class EnvironmentScope {
public:
    // Records whether the variable was set before overwriting it, so the destructor can tell an
    // unset variable from one set to an empty value.
    EnvironmentScope(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentScope()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

TEST_F(MainWindowTest, ALocaleChangeReadsTheProcessLocaleAsStartUpDoes)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no process locale of LC_ALL: its own settings and their message are "
                    "SettingChangeTest's";
#endif
    // The global format settings and Qt's default locale both outlive the test, so they are saved
    // here and restored after the scope.
    const TFormatSettings saved = *FormatSettings();
    const QLocale savedDefault;
    {
        // Qt's default locale says one thing, the process locale another: start-up reads the
        // process locale, so the change must too.
        const EnvironmentScope all("LC_ALL", "de_DE.UTF-8");
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QEvent change(QEvent::LocaleChange);
        // sendEvent delivers the locale change synchronously, so the checks below see its effect
        // at once.
        QApplication::sendEvent(window.get(), &change);

        EXPECT_EQ(FormatSettings()->shortDateFormat, ReadRegionalSettings().shortDateFormat);
        EXPECT_EQ(FormatSettings()->shortDateFormat, RegionalSettingsForLocale(QStringLiteral("de_DE")).shortDateFormat);
        EXPECT_EQ(window->dtDate()->displayFormat(), QStringLiteral("dd'.'MM'.'yyyy"));
    }
    QLocale::setDefault(savedDefault);
    SetFormatSettings(saved);
    // After the restore the picker is told to rebuild its display format from the restored
    // settings.
    window->dtDate()->UpdateDisplayFormat();
}

TEST(PickerDisplayFormatTest, FollowsTheRegionalShortDatePattern)
{
    struct Case {
        const char *locale;
        const char *format;
    } cases[] = {
        {"zh_CN", "yyyy'/'M'/'d"}, {"en_US", "M'/'d'/'yyyy"}, {"C", "M'/'d'/'yyyy"},
#ifndef Q_OS_WIN
        // Windows' German pattern is dd.MM.yyyy as here, but Wine's, which the tests run on, is d.M.yyyy.
        {"de_DE", "dd'.'MM'.'yyyy"},
#endif
    };
    for (const Case &c : cases)
        EXPECT_EQ(PickerDisplayFormat(RegionalSettingsForLocale(QString::fromLatin1(c.locale))),
                  QString::fromLatin1(c.format))
            << c.locale;
    // Each date separator comes out quoted and lower-case m becomes M: with '-' as separator,
    // yyyy/m/d becomes yyyy'-'M'-'d, and the quoted literal ' 日' passes through unchanged.
    TFormatSettings dashed = RegionalSettingsForLocale(QStringLiteral("zh_CN"));
    dashed.dateSeparator = '-';
    dashed.shortDateFormat = "yyyy/m/d' 日'";
    EXPECT_EQ(PickerDisplayFormat(dashed), QStringLiteral("yyyy'-'M'-'d' 日'"));
}

// Records the focus widget's object name, then sends it a Tab key press and processes events,
// steps times over; the first name is the focus before any Tab.
QStringList TabSequence(int steps)
{
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        QWidget *focus = QApplication::focusWidget();
        names << (focus ? focus->objectName() : QStringLiteral("<none>"));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focus, &tab);
        QApplication::processEvents();
    }
    return names;
}

TEST_F(MainWindowTest, TabWalksThePanelsInOrder)
{
    // The date picker's inner line edit holds the focus for the picker; name it after the picker.
    auto name = [](QStringList names) {
        for (QString &n : names)
            if (n == QLatin1String("qt_spinbox_lineedit"))
                n = QStringLiteral("dtDate");
        return names;
    };
    // With the generate button disabled, Tab skips it and wraps from the connect button back to
    // the picker.
    EXPECT_EQ(name(TabSequence(5)),
              (QStringList{"dtDate", "edtAuditHint", "btnClose", "btnConnect", "dtDate"}));

    // Enabled, the generate button joins the chain right after the picker; focus goes back to the
    // picker so the walk starts from the same place.
    window->btnCreate()->setEnabled(true);
    window->dtDate()->setFocus();
    EXPECT_EQ(name(TabSequence(6)),
              (QStringList{"dtDate", "btnCreate", "edtAuditHint", "btnClose", "btnConnect", "dtDate"}));
}

TEST_F(MainWindowTest, CloseEndsTheLoopAndLeavesTheWindowUntilShutdown)
{
    bool quitSeen = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitSeen = true; });
    // The click runs from inside the loop; the 5-second timer exits with 99, so a close that never
    // ends the loop fails rather than hangs.
    QTimer::singleShot(0, window.get(), [this] { window->btnCloseClick(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(quitSeen);
    // Ending the loop must not hide the window.
    EXPECT_TRUE(window->isVisible());

    // A close request from outside (window manager, taskbar) takes the same way.
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

}
