#include "io/line_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::Printable;
using testing::Repeat;
using testing::TempFolder;

TEST(LineWriterTest, CreatingFailsForWhatCannotBeWritten) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path("folder"));
  folder.Write("a", "keep");
  const std::string names[] = {
      folder.Path("missing/out.txt"), folder.Path("folder"),
      folder.Path("folder") + "/",    folder.Path(),
      folder.Path("a") + "\0b"s,
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(Printable(name));
    LineWriter file;
    EXPECT_FALSE(file.CreateForWriting(Str255::FromView(name)));
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(TempFolder::Read(folder.Path("a")), "keep");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));
}

TEST(LineWriterTest, WritesMoreThanOneBufferAndEmptiesAnExistingFile) {
  TempFolder folder;
  const std::string path = folder.Write("out.txt", Repeat('o', 100000));
  std::string expected;
  LineWriter file;
  ASSERT_TRUE(file.CreateForWriting(Str255::FromView(path)));
  for (int i = 0; i < 1000; ++i) {
    const std::string line = std::to_string(i) + Repeat('w', 250);
    file.WriteText(Str255::FromView(line));
    file.EndLine();
    expected += line.substr(0, 255) + "\r\n";
  }
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(TempFolder::Read(path), expected);

  ASSERT_TRUE(file.CreateForWriting(Str255::FromView(path)));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(TempFolder::Read(path), "");
}

TEST(LineWriterTest, LinesBuiltInPlaceMixWithOtherWrites) {
  TempFolder folder;
  const std::string path = folder.Path("out.txt");
  std::string expected;
  LineWriter file;
  EXPECT_EQ(file.LineRoom(10), nullptr);  // not open for writing
  ASSERT_TRUE(file.CreateForWriting(Str255::FromView(path)));
  EXPECT_EQ(file.LineRoom(Str255::kCapacity + 1), nullptr);
  // Lines of every length, every third written as texts, so that the buffer's end falls
  // at every place of a line built in place.
  for (int i = 0; i < 2000; ++i) {
    const std::string line = Repeat(static_cast<char>('a' + i % 26), i * 7 % 256);
    if (i % 3 == 0) {
      file.WriteText(Str255::FromView(line));
      file.EndLine();
    } else {
      unsigned char* room = file.LineRoom(static_cast<long>(line.size()));
      ASSERT_NE(room, nullptr);
      std::memcpy(room, line.data(), line.size());
      file.EndLineInRoom(static_cast<long>(line.size()));
      EXPECT_TRUE(file.AtLineStart());
    }
    expected += line + "\r\n";
  }
  file.WriteText("end");
  EXPECT_FALSE(file.AtLineStart());
  unsigned char* room = file.LineRoom(Str255::kCapacity);
  ASSERT_NE(room, nullptr);
  file.EndLineInRoom(0);  // ends the line begun by the text
  expected += "end\r\n";
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(TempFolder::Read(path), expected);
}

TEST(LineWriterTest, PiecesOfLinesKeepTheirBytesAndOrderAroundTheBlocks) {
  // Pieces of every size about the writer's block, alone and after lines built in place,
  // in a plain file and in one written to replace another.
  constexpr long kBlock = LineWriter::kBufferSize;
  const long sizes[] = {1,          2,         kBlock - 1,     kBlock,     kBlock + 1,
                        3 * kBlock, 7,         2 * kBlock - 3, kBlock / 2, 5 * kBlock + 11,
                        kBlock - 7, kBlock + 7};
  TempFolder folder;
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing" : "plain");
    const std::string path = folder.Write("pieces.txt", "old");
    LineWriter file;
    ASSERT_TRUE(replacing ? file.CreateReplacing(Str255::FromView(path))
                          : file.CreateForWriting(Str255::FromView(path)));
    std::string expected;
    int piece_number = 0;
    for (const long size : sizes) {
      std::string piece;
      while (static_cast<long>(piece.size()) < size)
        piece += static_cast<char>('a' + piece_number++ % 26);
      file.WriteLines(piece.data(), size);
      expected += piece;
      // Lines built in place between some pieces: the buffer is passed on before it is
      // full when one does not fit, so the pieces after them begin at other offsets.
      for (long line = 0; line < size % 600; ++line) {
        const std::string text = Repeat(static_cast<char>('A' + line % 26), line * 13 % 256);
        unsigned char* room = file.LineRoom(static_cast<long>(text.size()));
        ASSERT_NE(room, nullptr);
        std::memcpy(room, text.data(), text.size());
        file.EndLineInRoom(static_cast<long>(text.size()));
        expected += text + "\r\n";
      }
    }
    EXPECT_TRUE(file.AtLineStart());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(TempFolder::Read(path), expected);
  }
}

TEST(LineWriterTest, AReplacedFileChangesWholeAtTheClose) {
  TempFolder folder;
  const std::string path = folder.Write("out.txt", "old\r\n");
  LineWriter file;
  ASSERT_TRUE(file.CreateReplacing(Str255::FromView(path)));
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    file.WriteText(Str255::FromView(Repeat('w', 200)));
    file.EndLine();
    expected += Repeat('w', 200) + "\r\n";
  }
  EXPECT_EQ(TempFolder::Read(path), "old\r\n") << "more than a buffer written, none of it seen";
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(TempFolder::Read(path), expected);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            1);

  // Standard output is written in place; a file in a missing folder is not begun.
  EXPECT_TRUE(file.CreateReplacing(""));
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.CreateReplacing(Str255::FromView(folder.Path("missing/out.txt"))));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));
}

TEST(LineWriterTest, AWriteFailureIsRememberedAndMakesCloseFail) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  {
    // The bytes wait in the buffer; closing finds that they cannot be written.
    LineWriter file;
    ASSERT_TRUE(file.CreateForWriting("/dev/full"));
    file.WriteText("2:250/100 fidonet host");
    file.EndLine();
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(file.WriteFailed());
  }
  {
    // More than a buffer: the failure is known before the close, and later writes drop.
    LineWriter file;
    ASSERT_TRUE(file.CreateForWriting("/dev/full"));
    for (int i = 0; i < 1000; ++i) {
      file.WriteText(Str255::FromView(Repeat('w', 255)));
      file.EndLine();
    }
    EXPECT_TRUE(file.WriteFailed());
    EXPECT_EQ(file.LineRoom(10), nullptr);
    EXPECT_FALSE(file.Close());
  }
  {
    // The same for lines built in place.
    LineWriter file;
    ASSERT_TRUE(file.CreateForWriting("/dev/full"));
    // Room is given until the buffer is full and cannot be passed on.
    int lines = 0;
    for (unsigned char* room = file.LineRoom(Str255::kCapacity); room != nullptr && lines < 1000;
         room = file.LineRoom(Str255::kCapacity)) {
      std::memset(room, 'w', Str255::kCapacity);
      file.EndLineInRoom(Str255::kCapacity);
      ++lines;
    }
    EXPECT_EQ(lines, LineWriter::kBufferSize / (Str255::kCapacity + 2));
    EXPECT_TRUE(file.WriteFailed());
    EXPECT_EQ(file.LineRoom(10), nullptr);
    EXPECT_FALSE(file.Close());
  }
  {
    // Nothing written: nothing lost.
    LineWriter file;
    ASSERT_TRUE(file.CreateForWriting("/dev/full"));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.WriteFailed());
  }
}

TEST(LineWriterTest, TheEmptyNameIsStandardOutput) {
  LineWriter output;
  EXPECT_TRUE(output.CreateForWriting(""));
  EXPECT_TRUE(output.IsOpen());
  EXPECT_TRUE(output.Close());
  EXPECT_FALSE(output.IsOpen());
}

}  // namespace
}  // namespace vantrope
