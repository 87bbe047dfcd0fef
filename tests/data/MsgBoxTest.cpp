/*
 * Pins MsgBox through a recording presenter, which is installed while it lives. The checks cover
 * the style passed for each flag value, the fixed caption, and presenters that stack and restore
 * the one before them.
 */
#include "data/MsgBox.h"
#include "support/RecordingPresenter.h"

#include <gtest/gtest.h>

TEST(MsgBox, ChoosesTheStyleFromTheFlagsUnderTheFixedCaption)
{
    // Flags 0 and 4 come out as styles 64 and 36, and the other flag values pass through
    // unchanged.
    const struct {
        int flags;
        int style;
    } cases[] = {{0, 64}, {4, 36}, {48, 48}, {16, 16}, {1, 1}};
    TRecordingPresenter presenter(DialogResult::Yes);
    for (const auto &c : cases)
        EXPECT_EQ(MsgBox(QStringLiteral("数据生成完成！"), c.flags), DialogResult::Yes);
    ASSERT_EQ(presenter.Messages().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(presenter.Messages()[i].style, cases[i].style) << "flags " << cases[i].flags;
        EXPECT_EQ(presenter.Messages()[i].text, QStringLiteral("数据生成完成！"));
        EXPECT_EQ(presenter.Messages()[i].caption, QStringLiteral("系统提示"));
    }
}

TEST(MsgBox, PresentersNestAndTheDefaultComesBack)
{
    IMessagePresenter *original = &MessagePresenter();
    {
        TRecordingPresenter outer;
        {
            TRecordingPresenter inner(DialogResult::No);
            EXPECT_EQ(MsgBox(QStringLiteral("x"), 4), DialogResult::No);
            EXPECT_TRUE(outer.Messages().empty());
        }
        EXPECT_EQ(&MessagePresenter(), &outer);
    }
    EXPECT_EQ(&MessagePresenter(), original);
    // Passing nullptr returns the current presenter and leaves it in place.
    EXPECT_EQ(SetMessagePresenter(nullptr), original);
    EXPECT_EQ(&MessagePresenter(), original);
}
