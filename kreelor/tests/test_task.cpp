// The task list's edge cases.
#include <gtest/gtest.h>

#include <string>

#include "common.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/task.h"

using namespace kreelor;

namespace {
// Each task function appends its own letter, so one string comparison checks both which tasks ran
// in a pass and in what order.
std::string log;
// Fake clock read by the swapped-in tick hooks: a wait just jumps it to its target, so frame
// pacing costs no real time.
uint32_t ticks = 0;

void b() { log += "b"; }
// Switching inside a pass runs b at once, which is why one pass logs "ab" and leaves statetime at
// 0.
void a() {
  log += "a";
  taskswitch(b);
}
void c() { log += "c"; }
// The task added here waits for the next pass, and the cleared state keeps adder from being called
// again, so the second pass logs only "c".
void adder() {
  log += "+";
  addtask(c);
  taskset(nullptr);
}
void ender() {
  log += "e";
  endtask();
}
void caller() {
  log += "C";
  taskcall(c);
}
void returner() {
  log += "R";
  taskreturn();
}
void modal() {
  log += "M";
  suspendtasks();
  taskset(nullptr);
}
void counter() { log += "."; }

struct Tasks : ::testing::Test {
  uint32_t (*keepget)() = nullptr;
  void (*keepwait)(uint32_t) = nullptr;
  // Each pass then adds a deltatime of 5 to statetime and tasktime; the real clock hooks are kept
  // so TearDown can put them back.
  void SetUp() override {
    ktest::resetengine();
    log.clear();
    deltatime = 5;
    keepget = gettickcount, keepwait = waitticks;
    gettickcount = [] { return ticks; };
    waitticks = [](uint32_t t) { ticks = t; };
    frameminimum = 2;
  }
  void TearDown() override {
    // Empties the task list first, then restores the clock hooks saved in SetUp.
    cleartasks();
    gettickcount = keepget, waitticks = keepwait;
  }
};
}  // namespace

TEST_F(Tasks, SwitchRunsAtOnceAndResetsStateTime) {
  addtask(a);
  taskmanager();
  EXPECT_EQ(log, "ab");
  EXPECT_EQ(tasks[0]->state, &b);
  EXPECT_EQ(tasks[0]->statetime, 0);
  taskmanager();
  EXPECT_EQ(log, "abb");
  EXPECT_EQ(tasks[0]->statetime, 5);
  EXPECT_EQ(tasktime, 5);
}

TEST_F(Tasks, AddedDuringAPassRunNextFrame) {
  addtask(adder);
  taskmanager();
  EXPECT_EQ(log, "+");
  EXPECT_EQ(notasks, 2);
  taskmanager();
  EXPECT_EQ(log, "+c");
}

TEST_F(Tasks, EndedTasksLeaveAfterThePassAndTheLastFillsTheHole) {
  addtask(ender);
  addtask(counter);
  addtask(c);
  taskmanager();
  EXPECT_EQ(log, "e.c");
  ASSERT_EQ(notasks, 2);
  EXPECT_EQ(tasks[0]->state, &c);  // the last task moved into the hole
  EXPECT_EQ(tasks[1]->state, &counter);
  EXPECT_EQ(tasks[2], nullptr);
}

TEST_F(Tasks, CallAndReturnUseTheStateStack) {
  addtask(caller);
  taskmanager();
  EXPECT_EQ(log, "Cc");
  EXPECT_EQ(tasks[0]->depth, 1);
  currenttask = 0;
  tasks[0]->state = returner;
  taskmanager();  // returner pops caller and calls it at once, which calls c again
  EXPECT_EQ(log, "CcRCc");
  EXPECT_EQ(tasks[0]->depth, 1);
  // An empty stack: nothing happens.
  tasks[0]->depth = 0;
  tasks[0]->state = returner;
  taskmanager();
  EXPECT_EQ(log, "CcRCcR");
  EXPECT_EQ(tasks[0]->state, &returner);
}

TEST_F(Tasks, ModalFreezesOthersWhoKeepCountingAndItsEndDropsTheModalTime) {
  addtask(counter);
  addtask(modal);
  taskmanager();
  EXPECT_EQ(log, ".M");
  EXPECT_TRUE(tasks[0]->taskflags & TASKFROZEN);
  EXPECT_TRUE(tasks[1]->taskflags & TASKMODAL);
  const int32_t before = tasks[0]->statetime;
  taskmanager();
  EXPECT_EQ(log, ".M");  // the frozen task is not called
  EXPECT_EQ(tasks[0]->statetime, before + 5);
  // The clock jumps far ahead while the modal task is alive; ending it must not turn that gap into
  // one huge deltatime.
  ticks = 10000;  // a long stay in the modal phase
  newtime = 100;
  // endtask acts on currenttask, so the modal task is selected first.
  currenttask = 1;
  endtask();
  taskmanager();
  ASSERT_EQ(notasks, 1);
  EXPECT_EQ(tasks[0]->taskflags & TASKFROZEN, 0);
  ticks += 20;
  gettime();
  EXPECT_EQ(deltatime, 10);  // 20 ms since the modal end, not the modal phase
  taskmanager();
  EXPECT_EQ(log, ".M.");
}

TEST_F(Tasks, RestoreClearsModalAndFrozenBits) {
  addtask(counter);
  addtask(counter);
  // suspendtasks marks the current task modal and the other one frozen; restoretasks must clear
  // both bits.
  currenttask = 1;
  suspendtasks();
  EXPECT_EQ(tasks[1]->taskflags, TASKMODAL);
  EXPECT_EQ(tasks[0]->taskflags, TASKFROZEN);
  restoretasks();
  EXPECT_EQ(tasks[0]->taskflags, 0);
  EXPECT_EQ(tasks[1]->taskflags, 0);
}
