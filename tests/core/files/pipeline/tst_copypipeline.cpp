#include "core/files/pipeline/CopyPipeline.h"
#include "core/files/pipeline/CopyTuning.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

class TestCopyPipeline : public QObject
{
    Q_OBJECT

private slots:
    void itemsWaitForAsManyFilesAsTheyStandFor();
};

// The cap on what waits for its report counts the files an item stands
// for: runs of many files must not let a walk run a million files ahead.
// The first item's work is slow; the one whose files would go over the cap
// is added only once the first is reported.
void TestCopyPipeline::itemsWaitForAsManyFilesAsTheyStandFor()
{
    constexpr int filesAnItem = CopyTuning::maxWaiting / 4;
    std::atomic<int> reported{0};
    CopyPipeline queue(2);
    queue.setWidth(2);
    const auto report = [&reported] { ++reported; };
    queue.add([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }, report, nullptr,
              {}, filesAnItem);
    for (int i = 1; i < 4; ++i)
        queue.add([] {}, report, nullptr, {}, filesAnItem);
    QCOMPARE(reported.load(), 0);
    queue.add([] {}, report, nullptr, {}, filesAnItem);
    QVERIFY(reported.load() >= 1);
    queue.reportAll();
    QCOMPARE(reported.load(), 5);
}

QTEST_GUILESS_MAIN(TestCopyPipeline)
#include "tst_copypipeline.moc"
