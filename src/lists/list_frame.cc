#include "lists/list_frame.h"

#include "lists/source_resolver.h"
#include "text/line_file.h"

namespace vantrope {

const ListKind kNodelistKind = {"* parsing nodelist  : ", "? cannot open nodelist: "};
const ListKind kPointlistKind = {"* parsing pointlist : ", "? cannot open pointlist: "};

namespace {

void WriteQuoted(LineFile& console, const Str255& text) {
  console.WriteByte('"');
  console.WriteText(text);
  console.WriteByte('"');
}

}  // namespace

bool HasBlankOrControlBytes(const Str255& text) {
  for (int i = 1; i <= text.Length(); ++i) {
    if (text.At(i) < 33 || text.At(i) == 127) return true;
  }
  return false;
}

void ReadList(const ListKind& kind, const Str255& file_name, ListContext& context,
              const std::function<bool(const Str255& line)>& handle_line) {
  LineFile& console = context.console;
  const Str255& nodelist_path = context.settings.NODELISTPATH;
  Str255 path;
  if (!SourceResolver(file_name, nodelist_path, &path)) {
    console.WriteText("? cannot find ");
    WriteQuoted(console, file_name);
    console.WriteText(" in ");
    WriteQuoted(console, nodelist_path);
    console.EndLine();
    return;
  }
  LineFile list;
  if (!list.OpenForReading(path)) {
    console.WriteText(kind.cannot_open_text);
    WriteQuoted(console, path);
    console.EndLine();
    return;
  }
  console.WriteText(kind.progress_text);
  WriteQuoted(console, path);  // standard output is passed on here, before the long read

  std::int32_t count = 0;
  while (!list.EndOfInput()) {
    if (handle_line(list.ReadLine())) ++count;
  }
  const bool read_failed = list.ReadFailed();
  list.Close();

  console.WriteText(" [");
  console.WriteNumber(count);
  console.WriteText("]");
  console.EndLine();
  if (read_failed) {
    console.WriteText("? cannot read ");
    WriteQuoted(console, path);
    console.WriteText(" to its end");
    console.EndLine();
  }
  context.registry.AddToTotalNodes(count);
}

}  // namespace vantrope
