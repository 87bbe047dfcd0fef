/*
 * Checks TSafeStrings as a first-in first-out queue of byte lines. An empty line is stored like
 * any other, and PopFirst on an empty queue gives an empty array. Lines added from several threads
 * while another thread takes them must each be taken exactly once, in their producer's order.
 */
#include "log/uSafeObjLog.h"

#include <QByteArrayList>

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

TEST(SafeStrings, GivesLinesBackFirstInFirstOutThenEmpty)
{
    TSafeStrings queue;
    EXPECT_TRUE(queue.PopFirst().isEmpty());
    queue.Add("one");
    queue.Add("");
    queue.Add("three");
    EXPECT_EQ(queue.Count(), 3);
    EXPECT_EQ(queue.PopFirst(), QByteArray("one"));
    // A stored empty line pops out equal to the empty result of an empty queue; only Count tells
    // the two apart.
    EXPECT_EQ(queue.PopFirst(), QByteArray(""));
    EXPECT_EQ(queue.PopFirst(), QByteArray("three"));
    EXPECT_TRUE(queue.PopFirst().isEmpty());
    EXPECT_EQ(queue.Count(), 0);
}

// Producers and a consumer at once: nothing lost or doubled, each producer's order kept.
TEST(SafeStrings, KeepsEveryProducersOrderUnderConcurrentUse)
{
    constexpr int Producers = 4;
    constexpr int LinesEach = 500;
    TSafeStrings queue;

    std::vector<QByteArray> taken;
    std::thread consumer([&] {
        // Ends only at the full count, so a lost line would hang the consumer; an empty pop means
        // nothing is available yet, since no producer adds an empty line.
        while (static_cast<int>(taken.size()) < Producers * LinesEach) {
            QByteArray line = queue.PopFirst();
            if (line.isEmpty())
                std::this_thread::yield();
            else
                taken.push_back(std::move(line));
        }
    });
    std::vector<std::thread> producers;
    for (int producer = 0; producer < Producers; ++producer)
        producers.emplace_back([&queue, producer] {
            for (int index = 0; index < LinesEach; ++index)
                queue.Add(QByteArray::number(producer) + ':' + QByteArray::number(index));
        });
    for (std::thread &producer : producers)
        producer.join();
    consumer.join();

    std::map<int, int> nextIndex;
    for (const QByteArray &line : taken) {
        const QList<QByteArray> parts = line.split(':');
        ASSERT_EQ(parts.size(), 2) << line.constData();
        const int producer = parts[0].toInt();
        // Each producer's indices must arrive as 0, 1, 2 and so on, with no gap or repeat.
        EXPECT_EQ(parts[1].toInt(), nextIndex[producer]++) << line.constData();
    }
    for (int producer = 0; producer < Producers; ++producer)
        EXPECT_EQ(nextIndex[producer], LinesEach);
    EXPECT_EQ(queue.Count(), 0);
}
