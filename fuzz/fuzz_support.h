// What the fuzz targets share: a scratch folder for the files the readers and the writer
// work on, the check that aborts on a broken property, and plain reference versions of
// the rules under test (line splitting, wildcard matching) written for clarity, not speed.
#ifndef VANTROPE_FUZZ_FUZZ_SUPPORT_H_
#define VANTROPE_FUZZ_FUZZ_SUPPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrope::fuzz {

// Aborts with a message (and the text involved, escaped) when condition is false, so that
// libFuzzer records the input as a finding.
void Require(bool condition, const char* property, std::string_view text = {});

// A folder of this process alone, in /dev/shm when there is one, removed at exit. Ends in "/".
const std::string& ScratchFolder();

void WriteWholeFile(const std::string& path, std::string_view bytes);
std::string ReadWholeFile(const std::string& path);

// True when text holds a byte below 33 or the byte 127.
bool HasBlankOrControlByte(std::string_view text);

// text as an address number in plain decimal (digits only, at most 65535, no leading
// zeros), or empty when text is not one.
std::string PlainAddressNumber(std::string_view text);

// True when address is zone ":" net "/" node, with "." point for a point, every part an
// address number in plain form and a point not 0.
bool IsPlainAddress(std::string_view address);

// The lines of a list as the line rule gives them: a line ends at LF, CR LF or a lone CR,
// is cut at 255 bytes (the rest skipped with its line break), and SUB ends the input.
std::vector<std::string> ReferenceLines(std::string_view input);

// The CRC-16/XMODEM of a text as a list's first line counts it, bit by bit: up to the
// first SUB, every line break (LF, CR LF or a lone CR) as CR LF.
std::uint16_t ReferenceTextCrc(std::string_view text);

// A list's CRC check: kNone when its first line (the first 255 bytes of it) does not begin
// with ";" or the text after its last ":", blanks removed at both ends, is not five digits
// worth at most 65535; else whether ReferenceTextCrc of what follows that line's line break
// matches the value.
enum class ReferenceCrc { kNone, kMatches, kDiffers };
ReferenceCrc ReferenceListCrc(std::string_view list);

// Anchored matching by dynamic programming: "*" any run of bytes, "?" one byte.
bool ReferenceWildcardMatch(std::string_view text, std::string_view pattern);

// Splits a node file into its lines; false when it is not a sequence of CR LF ended lines
// (a line holding CR or LF itself counts as broken).
bool SplitNodeFile(std::string_view file, std::vector<std::string>* lines);

// The properties every host the extractor hands out must have: not empty, no byte outside
// 33..126, no comma, not beginning with "-", and "*" only where the asterisk switch allows it.
void RequireSafeHost(std::string_view host, bool asterisk_allowed);

}  // namespace vantrope::fuzz

#endif  // VANTROPE_FUZZ_FUZZ_SUPPORT_H_
