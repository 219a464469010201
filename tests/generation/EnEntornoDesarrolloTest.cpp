// The development environment is told by a debugger attached to the process, or by its main
// window beside its object inspector.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWidget>
#include <memory>

#include "generation/DNmDalvo.h"
#include "platform/rtl/Debugger.h"

// The environment's windows, found by their class names.
class TAppBuilder : public QWidget {
  Q_OBJECT
};
class TPropertyInspector : public QWidget {
  Q_OBJECT
};

namespace {

class EnEntornoDesarrolloTest : public ::testing::Test {
protected:
  TDtmNmDalvo dtm;
};

TEST_F(EnEntornoDesarrolloTest, BothWindowsOfTheEnvironment) {
  ASSERT_FALSE(rtl::debuggerPresent()) << "the tests must run without a debugger";
  const struct {
    const char* name;
    const char* builderTitle;   // null: no such window
    const char* inspectorTitle; // null: no such window
    bool expected;
  } cases[] = {
      {"None", nullptr, nullptr, false},
      {"OnlyTheMainWindow", "Proyecto1", nullptr, false},
      {"OnlyTheInspector", nullptr, "Object Inspector", false},
      {"InspectorOfAnotherTitle", "Proyecto1", "Inspector", false},
      {"InspectorTitleInOtherCase", "Proyecto1", "object inspector", false},
      {"Both", "Proyecto1", "Object Inspector", true},
      {"MainWindowOfAnyTitle", "", "Object Inspector", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TAppBuilder> builder;
    std::unique_ptr<TPropertyInspector> inspector;
    if (c.builderTitle) {
      builder = std::make_unique<TAppBuilder>();
      builder->setWindowTitle(QString::fromUtf8(c.builderTitle));
    }
    if (c.inspectorTitle) {
      inspector = std::make_unique<TPropertyInspector>();
      inspector->setWindowTitle(QString::fromUtf8(c.inspectorTitle));
    }
    EXPECT_EQ(dtm.EnEntornoDesarrollo(), c.expected);
  }
}

// A plain window titled like the inspector is not of its class.
TEST_F(EnEntornoDesarrolloTest, ClassDecidesNotTitle) {
  TAppBuilder builder;
  QWidget inspectorLookalike;
  inspectorLookalike.setWindowTitle(QStringLiteral("Object Inspector"));
  EXPECT_FALSE(dtm.EnEntornoDesarrollo());
}

// A child answers from a forked copy of this process; its exit code carries the answer.
int answerInChild(TDtmNmDalvo& dtm, bool traced) {
  const pid_t child = fork();
  if (child == 0) {
    if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
      _exit(2);
    _exit(dtm.EnEntornoDesarrollo() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(EnEntornoDesarrolloTest, AttachedTracer) {
  EXPECT_EQ(answerInChild(dtm, false), 0);
  EXPECT_EQ(answerInChild(dtm, true), 1) << "2: the child could not be traced";
}

} // namespace

#include "EnEntornoDesarrolloTest.moc"
