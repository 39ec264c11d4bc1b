/*
 * Pins down the text that Messages sends to its information, error and warning files, to standard
 * error and to standard output. A test writes into a stream such as ErrorStream, then Error, Fatal
 * or a flush call moves the pending text on, and the files or the captured output are compared
 * with literal text. Calls that end the process run inside EXPECT_EXIT or EXPECT_FATAL, with 2 as
 * the expected exit code.
 */
#include "strakon/base/messages.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testing/fatal.h"
#include "testing/scratch.h"
#include "testing/textfile.h"

namespace strakon {
namespace {

using testsupport::ReadText;

class MessagesTest : public testing::Test {
 protected:
  testsupport::ScratchDir dir;
  std::string Path(const char* name) const { return dir / name; }
};

TEST_F(MessagesTest, ErrorsAndFatalReachErrorAndInformationFilesInOrder)
{
  const std::string info = Path("run.inf"), err = Path("run.err"), war = Path("run.war");
  // EXPECT_EXIT runs the block in a child process; the files it leaves on disk are what the parent
  // reads below.
  EXPECT_EXIT(
      {
        Messages m;
        m.OpenFiles(info, err, war);
        m.InfoStream() << "Reading input\n";
        m.FlushInfo();
        m.ErrorStream() << "first " << 1;
        m.Error();
        m.ErrorStream() << "second " << 2.5;
        m.Error();
        m.WarningStream() << "careful\n";
        m.FlushWarning();
        m.ErrorStream() << "Different lenght vectors " << 3 << " != " << 4;
        m.Fatal();
      },
      // The error texts reach the terminal as well.
      testing::ExitedWithCode(2), "^first 1second 2.5Different lenght vectors 3 != 4$");
  // The banner opens a run of errors: the second error follows without one, and the warning text
  // in between brings it back for the third.
  EXPECT_EQ(ReadText(info),
            "Reading input\n"
            "\n-----------ERROR---------------\nfirst 1\n"
            "second 2.5\n"
            "careful\n"
            "\n-----------ERROR---------------\nDifferent lenght vectors 3 != 4\n");
  // The error file gets the bare texts, with no line break added between them.
  EXPECT_EQ(ReadText(err), "first 1second 2.5Different lenght vectors 3 != 4");
  EXPECT_EQ(ReadText(war), "careful\n");
}

TEST(Messages, FatalWithoutErrorFileShowsTheTextOnStandardErrorAndEnds2)
{
  Messages m;
  m.ErrorStream() << "Index " << 5 << " out of range.";
  // With no error file open, an ERROR! line goes before the text and a line break after it.
  EXPECT_FATAL(m.Fatal(), 2, "^ERROR!\nIndex 5 out of range.\n$");
  EXPECT_STREQ(m.ErrorText(), "");
}

TEST(Messages, ProcessWideObjectAndShorthandsShareTheStreams)
{
  ErrorStream() << "Division by zero.";
  EXPECT_FATAL(Fatal(), 2, "^ERROR!\nDivision by zero.\n$");
  EXPECT_EQ(&ErrorStream(), &TheMessages().ErrorStream());
  // Fatal above has used up the pending text, so this exit is silent.
  EXPECT_FATAL(ExitWithError(), 2, "^$");
}

TEST(Messages, DashNamesStandardOutputForAllFiles)
{
  Messages m;
  // A name that merely begins with a dash, such as -x, selects standard output too.
  m.OpenFiles("-", "-x", "");
  EXPECT_EQ(m.InfoFile(), stdout);
  EXPECT_EQ(m.ErrorFile(), stdout);
  EXPECT_EQ(m.WarningFile(), nullptr);
  testing::internal::CaptureStdout();
  m.ErrorStream() << "bad";
  m.Error();
  std::fflush(stdout);
  // Both files are one stream here, which shows the order: first the bare text for the error file,
  // then the banner and the text with its line break for the information file.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "bad\n-----------ERROR---------------\nbad\n");
}

TEST(Messages, TextsAreCutAt2047CharactersAndStreamsStayUsable)
{
  Messages m;
  m.ErrorStream() << std::string(3000, 'x');
  EXPECT_EQ(std::string(m.ErrorText()), std::string(2047, 'x'));
  testing::internal::CaptureStderr();
  m.Error();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR!\n" + std::string(2047, 'x') + "\n");
  // A stream left in a failed state by the overflow would drop this text.
  m.ErrorStream() << "again";
  EXPECT_STREQ(m.ErrorText(), "again");
}

TEST(Messages, FlushInfoWithoutFileDiscardsTheText)
{
  Messages m;
  m.InfoStream() << "lost";
  m.FlushInfo();
  m.InfoStream() << "kept";
  EXPECT_STREQ(m.InfoText(), "kept");
  m.WarningStream() << "w";
  m.FlushWarning();
  EXPECT_STREQ(m.WarningText(), "");
}

TEST_F(MessagesTest, FilesThatCannotBeCreatedAreFatal)
{
  const std::string bad = Path("missing/dir/file");
  EXPECT_FATAL(Messages().OpenFiles(bad, "", ""), 2, "^ERROR!\nCould not open file " + bad + "\n$");
  EXPECT_FATAL(Messages().OpenFiles("", bad, ""), 2,
               "^ERROR!\nError: Could not open file '" + bad + "'\nERROR!\nCould not open file " + bad + "\n$");
  const std::string err = Path("ok.err");
  // The error file is already open, so the second text appears bare on standard error and also
  // lands in that file; the first, quoted text does not reach the file.
  EXPECT_FATAL(Messages().OpenFiles("", err, bad), 2,
               "^ERROR!\nError: Could not open file '" + bad + "'\nCould not open file " + bad + "\n$");
  EXPECT_EQ(ReadText(err), "Could not open file " + bad + "\n");
}

TEST(StreamPrintf, FormatsAndCutsAt1023Characters)
{
  std::ostringstream os;
  StreamPrintf(os, "%10i |%10g |%2i", 3, 0.5, 12);
  EXPECT_EQ(os.str(), "         3 |       0.5 |12");
  std::ostringstream longOs;
  StreamPrintf(longOs, "%s", std::string(1500, 'y').c_str());
  EXPECT_EQ(longOs.str(), std::string(1023, 'y'));
}

}  // namespace
}  // namespace strakon
