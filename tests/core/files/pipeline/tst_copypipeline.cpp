#include "core/files/pipeline/CopyPipeline.h"
#include "core/files/pipeline/CopyTuning.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

class TestCopyPipeline : public QObject
{
    Q_OBJECT

private slots:
    void itemsWaitForAsManyFilesAsTheyStandFor();
    void settleTakesBackWhatNoWorkerBegan();
    void widthBoundsTheWorkersAtOnce();
    void inOrderEverythingRunsOnTheCallingThread();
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

// At its turn a job ahead that a worker is at is waited for, and one that
// none has begun is taken back and never runs: the turn does it itself.
void TestCopyPipeline::settleTakesBackWhatNoWorkerBegan()
{
    CopyPipeline pipeline(2);
    pipeline.setWidth(1);
    std::promise<void> begun;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> firstDone{false};
    std::atomic<bool> secondRan{false};
    const CopyPipeline::Ticket first = pipeline.start(
        [&] {
            begun.set_value();
            released.wait();
            firstDone = true;
        },
        nullptr, 1);
    // A worker is woken for a run of jobs.
    std::vector<CopyPipeline::Ticket> later;
    for (int order = 2; order <= 4; ++order)
        later.push_back(pipeline.start([&] { secondRan = true; }, nullptr, order));
    begun.get_future().wait();
    // The one worker is at the first: the others have not begun.
    for (const CopyPipeline::Ticket &job : later)
        QVERIFY(!pipeline.settle(job));
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    QVERIFY(pipeline.settle(first));
    QVERIFY(firstDone.load());
    releaser.join();
    QVERIFY(!secondRan.load());
}

// Entries ahead copy on four workers while copies are quick, whatever the
// jobs: the width holds however many threads a tree started before.
void TestCopyPipeline::widthBoundsTheWorkersAtOnce()
{
    CopyPipeline pipeline(8);
    pipeline.setWidth(8);
    QCOMPARE(pipeline.setWidth(2), 8);
    std::atomic<int> atOnce{0};
    std::atomic<int> most{0};
    std::atomic<int> ran{0};
    for (int i = 0; i < 40; ++i) {
        pipeline.add(
            [&] {
                const int now = ++atOnce;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                --atOnce;
                ++ran;
            },
            [] {}, reinterpret_cast<const void *>(quintptr(i % 8 + 1)));
    }
    pipeline.reportAll();
    QCOMPARE(ran.load(), 40);
    QVERIFY2(most.load() <= 2, QByteArray::number(most.load()).constData());
}

// After a full disk (runRestInOrder) no worker takes a job: the ordered
// ones run on the calling thread at their turn, and those ahead are taken
// back, also when started afterwards.
void TestCopyPipeline::inOrderEverythingRunsOnTheCallingThread()
{
    CopyPipeline pipeline(4);
    pipeline.setWidth(4);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    std::vector<int> told;
    pipeline.add([&pipeline] { pipeline.runRestInOrder(); }, [&told] { told.push_back(0); });
    pipeline.reportAll();
    for (int i = 1; i <= 5; ++i)
        pipeline.add([&ranOn] { ranOn.push_back(std::this_thread::get_id()); },
                     [&told, i] { told.push_back(i); });
    const CopyPipeline::Ticket ahead = pipeline.start([] {}, nullptr, 0);
    pipeline.reportAll();
    QCOMPARE(told, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    QCOMPARE(ranOn.size(), size_t(5));
    QVERIFY(std::all_of(ranOn.begin(), ranOn.end(), [caller](auto id) { return id == caller; }));
    QVERIFY(!pipeline.settle(ahead));
}

QTEST_GUILESS_MAIN(TestCopyPipeline)
#include "tst_copypipeline.moc"
