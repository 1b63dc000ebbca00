// The CRC a FidoNet list carries at the end of its first line
// (";A FidoNet Nodelist for Friday, June 27, 2025 -- Day number 178 : 60953"): the
// CRC-16/XMODEM of the text after that line, with CR LF line breaks.
#ifndef VANTROPE_IO_CARRIED_CRC_H_
#define VANTROPE_IO_CARRIED_CRC_H_

#include <cstdint>
#include <string_view>

namespace vantrope {

// True, with the value in *crc, when first_line begins with ";" and the text after its
// last ":", without the blanks at both ends, is exactly five digits worth at most 65535.
// False (and *crc untouched) for any other line: that list carries no CRC.
bool ReadCarriedCrc(std::string_view first_line, std::uint16_t* crc);

}  // namespace vantrope

#endif  // VANTROPE_IO_CARRIED_CRC_H_
