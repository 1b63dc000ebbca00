#include "text/text_utils.h"

#include <cstring>

namespace vantrope {
Str255 UpcaseText(const Str255& text) {
  Str255 result;
  UpcaseText(text, result);
  return result;
}

void UpcaseText(const Str255& source, Str255& destination) {
  if (&destination != &source) destination = source;
  for (int i = 1; i <= destination.Length(); ++i) {
    const unsigned char byte = destination.At(i);
    if (byte >= 'a' && byte <= 'z') destination.Set(i, UpcaseByte(byte));
  }
}

Str255 TrimSpaces(const Str255& text, int sides) {
  int first = 1;
  int last = text.Length();
  if (sides & kTrimLeft) {
    while (first <= last && text.At(first) == ' ')
      ++first;
  }
  if (sides & kTrimRight) {
    while (last > 0 && text.At(last) == ' ')
      --last;
  }
  return SubText(text, first, last - first + 1);
}

bool AllCharsIn(const Str255& text, const CharClass& members) {
  return AllCharsInView(text.View(), members);
}

bool AllCharsInView(std::string_view text, const CharClass& members) {
  if (text.empty()) return false;
  // Every byte is tested, without a branch for each: texts are short, and most that are
  // tested pass.
  bool all = true;
  for (const char byte : text)
    all &= members.Contains(static_cast<unsigned char>(byte));
  return all;
}

void ReplaceAllNoCaseInPlace(Str255& text, const Str255& search, const Str255& replacement) {
  const int search_length = search.Length();
  const int text_length = text.Length();
  if (search_length == 0 || search_length > text_length) return;
  unsigned char upper_search[Str255::kCapacity];
  for (int k = 0; k < search_length; ++k)
    upper_search[k] = UpcaseByte(search.Bytes()[k]);
  // The text is compared byte by byte in upper case, as its upper-cased copy would be;
  // the result is built from the original text piece by piece and keeps its first 255
  // bytes, so an occurrence that lands beyond them is cut away with the rest.
  const unsigned char* bytes = text.Bytes();
  Str255 result;
  int copied_up_to = 0;  // bytes of text (0-based count) already handled
  bool found = false;
  const unsigned char first = upper_search[0];
  const bool first_is_letter = first >= 'A' && first <= 'Z';
  for (int scan = 0; scan + search_length <= text_length;) {
    if (!first_is_letter) {
      // Only that very byte can start an occurrence ("%" of a placeholder, say).
      const void* hit = std::memchr(
          bytes + scan, first, static_cast<std::size_t>(text_length - search_length - scan + 1));
      if (hit == nullptr) break;
      scan = static_cast<int>(static_cast<const unsigned char*>(hit) - bytes);
    }
    int k = 0;
    while (k < search_length && UpcaseByte(bytes[scan + k]) == upper_search[k])
      ++k;
    if (k < search_length) {
      ++scan;
      continue;
    }
    found = true;
    result.AppendBytes(bytes + copied_up_to, static_cast<std::size_t>(scan - copied_up_to));
    result.Append(replacement);
    scan += search_length;
    copied_up_to = scan;
  }
  if (!found) return;
  result.AppendBytes(bytes + copied_up_to, static_cast<std::size_t>(text_length - copied_up_to));
  text = result;
}

Str255 ReplaceAllNoCase(const Str255& text, const Str255& search, const Str255& replacement) {
  Str255 result = text;
  ReplaceAllNoCaseInPlace(result, search, replacement);
  return result;
}

Str255 AddSeparator(const Str255& text, unsigned char separator) {
  if (!text.Empty() && text.Last() == separator) return text;
  Str255 result = text;
  result.AppendByte(separator);
  return result;
}

Str255 AddBackslash(const Str255& text) {
  return AddSeparator(text, '\\');
}

bool HasWildcards(const Str255& text) {
  return FindByte('*', text) != 0 || FindByte('?', text) != 0;
}

bool HasBlankOrControlBytes(std::string_view text) {
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 33 || byte == 127) return true;
  }
  return false;
}

Str255 ExtractField(const Str255& text, int index, unsigned char delimiter, bool single) {
  return Str255::FromView(ExtractFieldView(text.View(), index, delimiter, single));
}

std::string_view ExtractFieldView(std::string_view text, int index, unsigned char delimiter,
                                  bool single) {
  // memchr rather than a byte loop: the loop's exit at every delimiter is a branch the
  // processor cannot foresee, and a list line holds many short fields.
  const char* field = text.data();
  const char* const end = field + text.size();
  auto next_delimiter = [&](const char* from) -> const char* {
    if (from == end) return end;
    const void* hit = std::memchr(from, delimiter, static_cast<std::size_t>(end - from));
    return hit == nullptr ? end : static_cast<const char*>(hit);
  };
  for (int met = 0; met < index; ++met) {
    field = next_delimiter(field);
    if (field == end) return std::string_view();
    ++field;
  }
  const char* const field_end = single ? next_delimiter(field) : end;
  return std::string_view(field, static_cast<std::size_t>(field_end - field));
}

}  // namespace vantrope
