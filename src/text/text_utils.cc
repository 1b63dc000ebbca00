#include "text/text_utils.h"

namespace vantrope {
namespace {

unsigned char UpcaseByte(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 32) : byte;
}

}  // namespace

Str255 UpcaseText(const Str255& text) {
  Str255 result;
  UpcaseText(text, result);
  return result;
}

void UpcaseText(const Str255& source, Str255& destination) {
  if (&destination != &source) destination = source;
  for (int i = 1; i <= destination.Length(); ++i) {
    destination.Set(i, UpcaseByte(destination.At(i)));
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
  if (text.Empty()) return false;
  for (int i = 1; i <= text.Length(); ++i) {
    if (!members.Contains(text.At(i))) return false;
  }
  return true;
}

void ReplaceAllNoCaseInPlace(Str255& text, const Str255& search, const Str255& replacement) {
  const int search_length = search.Length();
  if (search_length == 0 || search_length > text.Length()) return;
  const Str255 upper_text = UpcaseText(text);
  const Str255 upper_search = UpcaseText(search);
  // Built from the original text piece by piece; the result keeps its first 255 bytes, so
  // an occurrence that lands beyond them is cut away with the rest.
  Str255 result;
  int copied_up_to = 0;  // bytes of text (0-based count) already handled
  int scan = 0;
  const unsigned char* upper = upper_text.Bytes();
  while (scan + search_length <= upper_text.Length()) {
    bool match = true;
    for (int k = 0; k < search_length; ++k) {
      if (upper[scan + k] != upper_search.Bytes()[k]) {
        match = false;
        break;
      }
    }
    if (!match) {
      ++scan;
      continue;
    }
    result.AppendBytes(text.Bytes() + copied_up_to, static_cast<std::size_t>(scan - copied_up_to));
    result.Append(replacement);
    scan += search_length;
    copied_up_to = scan;
  }
  if (copied_up_to == 0) return;  // nothing found
  result.AppendBytes(text.Bytes() + copied_up_to,
                     static_cast<std::size_t>(text.Length() - copied_up_to));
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

Str255 ExtractField(const Str255& text, int index, unsigned char delimiter, bool single) {
  int start = 1;  // position of the field's first byte
  if (index > 0) {
    int met = 0;
    int position = 1;
    for (; position <= text.Length(); ++position) {
      if (text.At(position) == delimiter && ++met == index) break;
    }
    if (met < index) return Str255();
    start = position + 1;
  }
  int end = text.Length();  // position of the field's last byte
  if (single) {
    for (int position = start; position <= text.Length(); ++position) {
      if (text.At(position) == delimiter) {
        end = position - 1;
        break;
      }
    }
  }
  return SubText(text, start, end - start + 1);
}

}  // namespace vantrope
