/*
 * Drives the main window's connect and create handlers against the SQLite venue from the
 * GenerationTest fixture. Connection dialogs are answered by zero-delay timers queued before the
 * handler opens them modally. Clicks are sent through the application object, so an exception
 * escaping a handler reaches the default display. StatePresenter records the create button and the
 * status text while each box is up, which shows whether the box came before or after the run's
 * clean-up.
 */
#include "app/Mainfrm.h"
#include "app/ConnectionDialog.h"
#include "app/DateTimePicker.h"
#include "data/ConnectionString.h"
#include "generate/BusinessDate.h"
#include "generate/GenerationFixture.h"
#include "support/RecordingPresenter.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

const QString kBuiltIn = QStringLiteral(
    "Provider=SQLOLEDB;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=zysys;Data Source=.");

// Answers the next connection dialog once it is up, as the operator would.
void AnswerDialog(std::function<void(TConnectionDialog &)> answer, QString *offered = nullptr)
{
    // The timer fires once the handler's modal loop runs, so the active modal widget is the
    // dialog; a failed ASSERT here only leaves the lambda.
    QTimer::singleShot(0, [answer, offered] {
        auto *dialog = qobject_cast<TConnectionDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Reading Result() before answering records the string the dialog was offered.
        if (offered)
            *offered = dialog->Result();
        answer(*dialog);
    });
}

void Cancel(TConnectionDialog &dialog) { dialog.reject(); }

// Records each box together with the window's state while the box is up.
class StatePresenter : public TRecordingPresenter {
public:
    explicit StatePresenter(TfrmMain &window) : m_window(window) {}
    int Show(const QString &text, const QString &caption, int style) override
    {
        // The snapshot is taken before the box is recorded, so it shows the window as the box
        // found it.
        states.push_back({m_window.btnCreate()->isEnabled(), m_window.edtAuditHint()->text()});
        return TRecordingPresenter::Show(text, caption, style);
    }
    struct State {
        bool createEnabled;
        QString status;
    };
    std::vector<State> states;

private:
    TfrmMain &m_window;
};

// A click delivered as the window system delivers it, through the application object, so an
// exception that leaves the handler meets the default exception display.
void Click(QPushButton *button)
{
    // Pressing and releasing at the button's centre keeps the release inside it, so the pair
    // counts as a click.
    const QPointF centre = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
}

class HandlersTest : public GenerationTest {
protected:
    void SetUp() override
    {
        GenerationTest::SetUp();
        window = std::make_unique<TfrmMain>();
        window->show();
    }
    void TearDown() override
    {
        // The window goes before the fixture's teardown, so it is gone before that teardown runs.
        window.reset();
        GenerationTest::TearDown();
    }
    void ConnectToVenue()
    {
        AnswerDialog([this](TConnectionDialog &d) {
            d.SetProvider(TConnectionDialog::SqliteFile);
            d.FileEdit()->setText(venue.path);
            d.accept();
        });
        // The handler blocks in the dialog until the queued answer accepts it with the venue file.
        window->btnConnectClick();
        ASSERT_TRUE(window->acDavev().Connected());
    }
    QPushButton *CreateButton() { return window->btnCreate(); }

    std::unique_ptr<TfrmMain> window;
};

// Cancelling still sets the built-in string and tries to open it, and that attempt fails.
TEST_F(HandlersTest, CancelledDialogSetsTheBuiltInStringAndAFailedAttemptShowsOnlyTheFixedMessage)
{
    TRecordingPresenter boxes;
    QString offered;
    AnswerDialog(Cancel, &offered);
    window->btnConnectClick();

    // Nothing listens for SQL Server here, so the built-in string fails to open.
    EXPECT_EQ(window->acDavev().ConnectionString(), kBuiltIn);
    EXPECT_FALSE(window->acDavev().Connected());
    EXPECT_TRUE(CreateButton()->isEnabled());
    ASSERT_EQ(boxes.Messages().size(), 1u);
    // Only the fixed message with an information icon is shown, hiding the cause of the failure.
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("连接数据库失败!"));
    EXPECT_EQ(boxes.Messages()[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(boxes.Messages()[0].style, MessageStyle::IconInformation);
    EXPECT_TRUE(offered.contains(QStringLiteral("Initial Catalog=zysys")));
}

TEST_F(HandlersTest, ConfirmedDialogConnectsAndASecondClickClosesFirstAndOffersTheBuiltInStringAgain)
{
    TRecordingPresenter boxes;
    ConnectToVenue();
    EXPECT_EQ(window->acDavev().ConnectionString(), QStringLiteral("Provider=SQLite;Data Source=") + venue.path);
    EXPECT_TRUE(boxes.Messages().empty());

    QString offered;
    bool wasOpenWhileAsked = true;
    AnswerDialog(
        [&](TConnectionDialog &d) {
            // Read while the dialog is up, this shows the first connection was closed before the
            // second dialog opened.
            wasOpenWhileAsked = window->acDavev().Connected();
            d.reject();
        },
        &offered);
    window->btnConnectClick();
    EXPECT_FALSE(wasOpenWhileAsked);
    // The second dialog offers the built-in string again, not the venue connection that was in
    // use.
    EXPECT_EQ(TConnectionString::Parse(offered).Value(QStringLiteral("Initial Catalog")), QStringLiteral("zysys"));
    EXPECT_EQ(window->acDavev().ConnectionString(), kBuiltIn);
}

TEST_F(HandlersTest, DialogConfirmedUnchangedSetsExactlyTheBuiltInString)
{
    TRecordingPresenter boxes;
    QString offered;
    AnswerDialog([](TConnectionDialog &d) { d.accept(); }, &offered);
    window->btnConnectClick();
    EXPECT_EQ(offered, kBuiltIn);
    EXPECT_EQ(window->acDavev().ConnectionString(), kBuiltIn);
}

TEST_F(HandlersTest, AConnectionGivenAtStartIsOfferedInPlaceOfTheBuiltInOne)
{
    TRecordingPresenter boxes;
    const QString demo = QStringLiteral("Provider=SQLite;Data Source=") + venue.path;
    // The offer replaces the built-in string on every click, and even a cancelled dialog connects
    // to it.
    window->SetConnectionOffer(demo);
    for (int click = 0; click < 2; ++click) {
        QString offered;
        AnswerDialog(Cancel, &offered);
        window->btnConnectClick();
        EXPECT_EQ(offered, demo);
        EXPECT_EQ(window->acDavev().ConnectionString(), demo) << "cancelled: the offer is set";
        EXPECT_TRUE(window->acDavev().Connected());
    }
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(HandlersTest, EveryRunPathLeavesTheButtonEnabledAndTheStatusEmpty)
{
    ConnectToVenue();
    // Seed rows so that a run has one folio line to write for the seeded date.
    venue.Exec("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')");
    venue.Exec("INSERT INTO PrintFoodSet (PFS_No, PFS_CangKuID) VALUES ('01', 5)");
    venue.Exec("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES ('1', '酒', 0, 9)");
    venue.Exec("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('M1', '2018-12-03 00:00:00.000')");
    venue.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES ('M1', '1', '01', 2, 'N')");
    CreateButton()->setEnabled(true);

    const QString generating = QStringLiteral("生成营业销售单(新版云仓库)......");
    // The steps share the venue and run in order. The first finds no site record, the second adds
    // one and writes, and the third meets the data the second wrote.
    struct Step {
        const char *name;
        std::function<void()> prepare;
        QString message;      // the box shown, with the caption of its kind
        QString caption;
        bool enabledWhileShown;  // an error is shown after the clean-up, the run's own boxes before it
        QString statusWhileShown;
    } steps[] = {
        {"no site record: the error reaches the exception display", [] {}, QStringLiteral("'' 不是有效的整数值."),
         QCoreApplication::applicationName(), true, QString()},
        {"written", [&] { venue.Exec("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (12, '店')"); },
         QStringLiteral("数据生成完成！"), QStringLiteral("系统提示"), false, generating},
        {"refused", [] {}, QStringLiteral("已经有此日期的营业销售单数据了，不能再次生成营业销售单！"),
         QStringLiteral("系统提示"), false, QString()},
    };
    for (Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.prepare();
        StatePresenter boxes(*window);
        Click(CreateButton());
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, step.message);
        EXPECT_EQ(boxes.Messages()[0].caption, step.caption);
        // An error box appears after the clean-up re-enables the button, while the run's own boxes
        // appear with it still disabled.
        EXPECT_EQ(boxes.states[0].createEnabled, step.enabledWhileShown);
        EXPECT_EQ(boxes.states[0].status, step.statusWhileShown);
        EXPECT_TRUE(CreateButton()->isEnabled());
        EXPECT_TRUE(window->edtAuditHint()->text().isEmpty());
    }
    // Three runs leave one sale and one detail row, so the refused run wrote nothing.
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 1);
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShouMingXi"), 1);
}

TEST_F(HandlersTest, RunOnAConnectionThatFailedOpensItAndShowsTheErrorThroughTheDisplay)
{
    TRecordingPresenter boxes;
    AnswerDialog(Cancel);
    // The cancelled dialog leaves the built-in string, whose open fails and shows the first box.
    window->btnConnectClick();  // the built-in string: nothing listens
    ASSERT_EQ(boxes.Messages().size(), 1u);
    // Running on the failed connection reopens it, and that error reaches the display with the
    // application name as caption.
    Click(CreateButton());
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[1].caption, QCoreApplication::applicationName());
    EXPECT_EQ(boxes.Messages()[1].style, MessageStyle::IconError);
    EXPECT_TRUE(CreateButton()->isEnabled());
}

}
