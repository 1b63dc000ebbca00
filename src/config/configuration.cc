/*
 * Each name goes through MakeOwnedText with the list's own texts_ before it is stored, and Release
 * drops the entries ahead of those texts.
 */
#include "config/configuration.h"

namespace vantrope {

void SourceList::AppendNodelist(const Str255& file_name, const Str255& domain,
                                const Str255& default_zone) {
  SourceEntry entry;
  entry.FileName = MakeOwnedText(texts_, file_name);
  entry.Domain = MakeOwnedText(texts_, domain);
  entry.DefaultZone = MakeOwnedText(texts_, default_zone);
  entries_.push_back(entry);
}

void SourceList::AppendPointlist(const Str255& file_name, const Str255& domain) {
  // DefaultZone stays unset here, which is what makes IsNodelist false for the entry.
  SourceEntry entry;
  entry.FileName = MakeOwnedText(texts_, file_name);
  entry.Domain = MakeOwnedText(texts_, domain);
  entries_.push_back(entry);
}

void SourceList::Release() {
  entries_.clear();
  // clear keeps the vector's capacity; this asks for it back.
  entries_.shrink_to_fit();
  texts_.Release();
}

void ExcludeList::Append(const Str255& pattern) {
  patterns_.push_back(MakeOwnedText(texts_, pattern));
}

void ExcludeList::Release() {
  patterns_.clear();
  patterns_.shrink_to_fit();
  texts_.Release();
}

}  // namespace vantrope
