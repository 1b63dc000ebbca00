// The configuration reader: one line-oriented file (one keyword per line, "#" starts a
// comment) into the run's Configuration. Messages go to the console handed in.
#ifndef VANTROPE_CONFIG_CONFIG_READER_H_
#define VANTROPE_CONFIG_CONFIG_READER_H_

#include <string_view>

#include "config/configuration.h"
#include "io/console.h"
#include "text/str255.h"

namespace vantrope {

// Reads the named file (an empty name reads standard input) into configuration, adding
// to what is there (a fresh run starts from Configuration{}). False when the file cannot be opened
// ("! cannot open configuration file: ") or a read fails part-way ("! cannot read configuration
// file: "); the message has then been printed.
bool ReadConfiguration(const Str255& file_name, Configuration& configuration, Console& console);

// The same for a name of any length, as the command line gives it: a name longer than 255
// bytes is not opened (the "! cannot open configuration file: " line shows its first bytes).
bool ReadConfigurationNamed(std::string_view file_name, Configuration& configuration,
                            Console& console);

// The first word of line (blanks at its start skipped; the word ends before the first
// blank); the word and that one blank are removed from line.
Str255 TakeWord(Str255& line);

}  // namespace vantrope

#endif  // VANTROPE_CONFIG_CONFIG_READER_H_
