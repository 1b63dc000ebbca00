#include "nodefile/format_check.h"

#include <string_view>
#include <vector>

#include "io/console_message.h"
#include "nodefile/node_placeholders.h"
#include "text/text_utils.h"

namespace vantrope {
namespace {

bool IsAsciiLetter(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool IsKnownPlaceholder(std::string_view text) {
  const Str255 upper = UpcaseText(Str255::FromView(text));
  for (const std::string_view known : kNodePlaceholders) {
    if (upper == UpcaseText(Str255::FromView(known))) return true;
  }
  return false;
}

// The placeholder-like texts of format, left to right: "%", one or more ASCII letters,
// "%". The search goes on after a text's closing "%", and after any other "%" at the
// next byte, so "100% %hostnme%" holds "%hostnme%" and "%a%b%" only "%a%".
std::vector<std::string_view> PlaceholderTexts(std::string_view format) {
  std::vector<std::string_view> texts;
  std::size_t at = 0;
  while (at < format.size()) {
    if (format[at] != '%') {
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    while (end < format.size() && IsAsciiLetter(static_cast<unsigned char>(format[end])))
      ++end;
    if (end > at + 1 && end < format.size() && format[end] == '%') {
      texts.push_back(format.substr(at, end + 1 - at));
      at = end + 1;
    } else {
      ++at;
    }
  }
  return texts;
}

}  // namespace

void WarnAboutFormat(const Str255& format, Console& console) {
  // The first placeholder is the address.
  if (Find(UpcaseText(Str255::FromView(kNodePlaceholders[0])), UpcaseText(format)) == 0) {
    console.WriteText("? FORMAT holds no %address%: every line of the node file is the same");
    console.EndLine();
  }
  std::vector<std::string_view> reported;
  for (const std::string_view text : PlaceholderTexts(format.View())) {
    if (IsKnownPlaceholder(text)) continue;
    bool already_reported = false;
    for (const std::string_view earlier : reported)
      already_reported |= earlier == text;
    if (already_reported) continue;
    reported.push_back(text);
    // Whole: the placeholder is shown, however long the template.
    WriteQuotedLine(console, "? unknown placeholder in FORMAT: ", Str255::FromView(text),
                    MessageLength::kWhole);
  }
}

}  // namespace vantrope
