/*
 * Checks the host extraction with tables of inputs and expected hosts, and with exhaustive and
 * random inputs beside them. Rows for HostExtractor go through CheckExtractCases, which turns a
 * row's bit mask into HostSources, runs Extract on a view of the line, and compares either the
 * host or proof that the host was left alone. Smaller tables call FlagValue, IsHostName,
 * IsValidPort and PhoneHost directly, so a failure there points at one rule rather than at the
 * whole search. The tests share constants and helpers but no changing state, so they can run in
 * any order.
 */
#include "lists/host_extractor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lists/list_line.h"

namespace vantrope {
namespace {

using namespace std::string_literals;

// The sources a row switches on.
enum Sources : int {
  // No bit set still leaves the IBN value and the INA flag in play, because Extract asks those two
  // whatever the switches say. That is why rows with kNoSources can expect a host.
  kNoSources = 0,
  kPhone = 1,       // ADDRESSINPHONE
  kIpFlag = 2,      // ADDRESSINIPFLAG
  kSystemName = 4,  // the system-name switch
  kAsterisk = 8,    // the asterisk switch
  // The four bits together: 1 + 2 + 4 + 8. Rows subtract a source to switch it off, as in
  // kAllSources - kPhone = 14, which clears just that bit because it is known to be set here. A
  // new source needs a bit of its own and a larger sum.
  kAllSources = 15,
};

// An empty optional rather than an empty string, so that "no host" cannot be confused with a host
// of no bytes. The PhoneHost table uses it too, for a phone that gives no host.
const std::optional<std::string> kLeftOut = std::nullopt;

// Shows control bytes and bytes above 126 so that a failing row can be read.
std::string Visible(const std::string& text) {
  std::string shown;
  // The loop variable is unsigned so that a byte such as 0xE9 compares as 233 and prints as \xE9.
  // As a signed char it would be negative and be widened to several more hex digits by the format.
  for (unsigned char byte : text) {
    if (byte < 32 || byte > 126) {
      // An escape takes five bytes: the backslash, the x, two digits and the closing zero.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

// The text as Visible shows it, between double quotes.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  quoted += Visible(text);
  quoted += '"';
  return quoted;
}

// Puts a blank before each name so that the result can follow the word "with" in a trace directly:
// 9 gives " ADDRESSINPHONE asterisk".
std::string SourcesText(int sources) {
  std::string text;
  if (sources & kPhone) text += " ADDRESSINPHONE";
  if (sources & kIpFlag) text += " ADDRESSINIPFLAG";
  if (sources & kSystemName) text += " system-name";
  if (sources & kAsterisk) text += " asterisk";
  return text.empty() ? " (none)" : text;
}

// A node line with the fields the extractor looks at; the flags run to the end.
std::string NodeLine(const std::string& system_name, const std::string& phone,
                     const std::string& flags) {
  // The leading comma leaves field 0 empty, which puts the system name at field 2, the phone at
  // field 5 and the flags after the seventh comma, where the extractor looks for them. A comma
  // inside system_name or phone would shift the fields behind it.
  return ",100," + system_name + ",Somewhere,Some_Sysop," + phone + ",300," + flags;
}
std::string FlagsLine(const std::string& flags) {
  // Neither filler can give a host: "Some_BBS" has no dot and the phone does not begin with "0".
  // The outcome of such a row therefore hangs on its flags and on the asterisk switch alone.
  return NodeLine("Some_BBS", "-Unpublished-", flags);
}

// Sets the switches directly instead of going through Settings, so the tables exercise the search
// itself and not ForNodelist or ForPointlist.
HostSources SourcesOf(int sources) {
  HostSources switched;
  switched.phone = (sources & kPhone) != 0;
  switched.ip_flag = (sources & kIpFlag) != 0;
  switched.system_name = (sources & kSystemName) != 0;
  switched.asterisk = (sources & kAsterisk) != 0;
  return switched;
}

// The line is a std::string, not a character pointer, because some rows hold zero bytes and must
// keep their full length.
struct ExtractCase {
  std::string line;
  int sources;
  std::optional<std::string> host;  // kLeftOut when the line is left out
};

// Put into host before a call. After a refusal it must still be there, and after a success it must
// be gone entirely: a source that appended without clearing would give "untouchedbbs.example".
const char kUntouched[] = "untouched";

// Runs Extract once per row with a new extractor, since the sources of an extractor are fixed when
// it is made. The checks are EXPECT, so one failing row does not hide the rows after it.
void CheckExtractCases(const std::vector<ExtractCase>& cases) {
  for (const ExtractCase& row : cases) {
    SCOPED_TRACE("line \"" + Visible(row.line) + "\" with" + SourcesText(row.sources));
    const HostExtractor extractor(SourcesOf(row.sources));
    Str255 host = kUntouched;
    // ListLine gets a view of this copy, so it has to live through the Extract call. It is a
    // different object from host, which matters because a bare port is still read from the line
    // after the host has been written.
    const Str255 line = Str255::FromView(row.line);
    const bool taken = extractor.Extract(ListLine(line.View()), &host);
    if (row.host) {
      EXPECT_TRUE(taken);
      // Both sides go through Visible, so a stray control byte shows up in the failure message
      // instead of garbling it.
      EXPECT_EQ(Visible(host.ToString()), Visible(*row.host));
    } else {
      EXPECT_FALSE(taken);
      // A false result alone is not enough: the header promises that a line left out leaves host
      // as it was.
      EXPECT_EQ(host.ToString(), kUntouched);
    }
  }
}

// Many rows repeat one line with different switches, so that a changed result can come only from
// the switch. Rows with kAllSources that still expect kLeftOut show that an unusable IBN value
// ends the search at once, even with the asterisk on.
TEST(HostExtractorTest, HostBySourceAndSettings) {
  // How some values split: "bbs.example:24554:1" breaks at its first colon, leaving "24554:1",
  // which is no number. "2001:db8::1" breaks there too, leaving "2001", which is no host.
  // "[2001:db8::1]x" has no "]:", so it is judged whole and fails for not ending in "]".
  // "[::1]:443" fails because the first colon of its address comes right after the bracket.
  CheckExtractCases({
      // The IBN flag without a value, and the sources after it in order.
      {FlagsLine("CM,IBN,INA:bbs.example"), kNoSources, "bbs.example"},
      {FlagsLine("CM,IBN,INA:192.0.2.1"), kNoSources, "192.0.2.1"},
      {NodeLine("Some_BBS", "000-192-0-2-1", "CM,IBN"), kPhone, "192.0.2.1"},
      {NodeLine("Some_BBS", "000-192-0-2-1", "CM,IBN"), kAllSources - kPhone, "*"},
      {FlagsLine("CM,IBN,IP:192.0.2.1"), kIpFlag, "192.0.2.1"},
      {FlagsLine("CM,IBN,IP:192.0.2.1"), kNoSources, kLeftOut},
      {NodeLine("node.bbs.example", "-Unpublished-", "CM,IBN"), kSystemName, "node.bbs.example"},
      {NodeLine("node.bbs.example", "-Unpublished-", "CM,IBN"), kAsterisk, "*"},
      {NodeLine("My_BBS", "-Unpublished-", "CM,IBN"), kSystemName, kLeftOut},
      {NodeLine("My_BBS", "-Unpublished-", "CM,IBN"), kSystemName | kAsterisk, "*"},
      {FlagsLine("CM,IBN"), kAsterisk, "*"},
      {FlagsLine("CM,IBN"), kAllSources - kAsterisk, kLeftOut},
      // Order of preference: INA before phone before IP before system name.
      {NodeLine("sys.example", "000-192-0-2-1", "IBN,IP:ip.example,INA:ina.example"), kAllSources,
       "ina.example"},
      {NodeLine("sys.example", "000-192-0-2-1", "IBN,IP:ip.example"), kAllSources, "192.0.2.1"},
      {NodeLine("sys.example", "000-192-0-2-1", "IBN,IP:ip.example"), kAllSources - kPhone,
       "ip.example"},
      {NodeLine("sys.example", "-Unpublished-", "IBN,IP:ip.example"), kSystemName | kAsterisk,
       "sys.example"},
      // A refused source hands over to the next one.
      {NodeLine("sys.example", "000-192-0-2-256", "IBN,INA:bad_name,IP:bad:ip"), kAllSources,
       "sys.example"},
      // The IBN value: a host, a host and port, a bracketed IPv6 address.
      {FlagsLine("CM,IBN:bbs.example"), kNoSources, "bbs.example"},
      {FlagsLine("CM,IBN:bbs.example:24554"), kNoSources, "bbs.example:24554"},
      {FlagsLine("CM,IBN:bbs.example:443,INA:other.example"), kAllSources, "bbs.example:443"},
      {FlagsLine("IBN:bbs.example:65535"), kNoSources, "bbs.example:65535"},
      {FlagsLine("IBN:bbs.example:1"), kNoSources, "bbs.example:1"},
      {FlagsLine("IBN:bbs.example:0"), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example:65536"), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example:http,INA:other.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example:"), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example:24554:1"), kAllSources, kLeftOut},
      {FlagsLine("IBN:[2001:db8::1]:443"), kNoSources, "[2001:db8::1]:443"},
      {FlagsLine("IBN:[2001:db8::1]"), kNoSources, "[2001:db8::1]"},
      {FlagsLine("IBN:[2001:db8::1]:0"), kAllSources, kLeftOut},
      {FlagsLine("IBN:[2001:db8::1]x,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:[::1],INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:[::1]:443,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:2001:db8::1,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example]:443,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example:1]:443,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:[2001:db8::1]:1]:443,INA:bbs.example"), kAllSources, kLeftOut},
      // A value that is neither a host nor a port leaves the line out, whatever else holds.
      {FlagsLine("IBN:bbs,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("INA:bbs.example,IBN:"), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs_example.org,INA:bbs.example"), kAllSources, kLeftOut},
      // A bare port in IBN goes to the host found elsewhere, as written.
      {FlagsLine("CM,IBN:443,INA:bbs.example"), kNoSources, "bbs.example:443"},
      {FlagsLine("INA:bbs.example,IBN:24554"), kNoSources, "bbs.example:24554"},
      {FlagsLine("IBN:$50,INA:bbs.example"), kNoSources, "bbs.example:$50"},
      {FlagsLine("IBN:00080,INA:bbs.example"), kNoSources, "bbs.example:00080"},
      {NodeLine("Some_BBS", "000-192-0-2-1", "IBN:24554"), kPhone, "192.0.2.1:24554"},
      {FlagsLine("IBN:24554,IP:192.0.2.1"), kIpFlag, "192.0.2.1:24554"},
      {NodeLine("sys.example", "-Unpublished-", "IBN:24554"), kSystemName, "sys.example:24554"},
      {FlagsLine("IBN:24554"), kAsterisk, "*:24554"},
      {FlagsLine("IBN:24554"), kAllSources - kAsterisk, kLeftOut},
      {FlagsLine("IBN:0,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:65536,INA:bbs.example"), kAllSources, kLeftOut},
      // INA allows no port; the search goes on.
      {FlagsLine("IBN,INA:bbs.example:443"), kNoSources, kLeftOut},
      {FlagsLine("IBN,INA:bbs.example:443"), kAsterisk, "*"},
      {NodeLine("sys.example", "-Unpublished-", "IBN,INA:bbs.example:443"), kSystemName,
       "sys.example"},
      {FlagsLine("IBN:24554,INA:bbs.example:443"), kAsterisk, "*:24554"},
      {FlagsLine("IBN,INA:"), kAsterisk, "*"},
  });
}

// Covers two searches that differ: the mention of "IBN" that lets a line take part, and the first
// "IBN:" whose value is then read. In "XIBNY" the first succeeds and the second finds nothing, so
// the line goes on without a port.
TEST(HostExtractorTest, FlagSearches) {
  // The first row has only six commas, so its IBN sits in field 6 and the flags are empty. In
  // "XIBN:24554,IBN:bbs.example" the first "IBN:" lies inside "XIBN:", so its value is the bare
  // port 24554; the later host is not looked at, and with no source switched on the line is left
  // out. "VIP:" hides a later "IP:" in the same way.
  CheckExtractCases({
      // The flags text is everything after the seventh comma.
      {",100,bbs.example,Somewhere,Some_Sysop,000-192-0-2-1,IBN", kAllSources, kLeftOut},
      {",100,bbs.example,Somewhere,Some_Sysop,000-192-0-2-1,300", kAllSources, kLeftOut},
      {",100,bbs.example,Somewhere,Some_Sysop,000-192-0-2-1,300,", kAllSources, kLeftOut},
      {"", kAllSources, kLeftOut},
      {",100,IBN,Somewhere,Some_Sysop,-Unpublished-,300,CM,INA:bbs.example", kAllSources, kLeftOut},
      {",100,Some_BBS,Somewhere,Some_Sysop,-Unpublished-,300,IBN", kAsterisk, "*"},
      // Any mention of the three bytes counts, but only byte for byte.
      {FlagsLine("CM,XIBNY,INA:bbs.example"), kNoSources, "bbs.example"},
      {FlagsLine("CM,INA:IBN.example"), kNoSources, "IBN.example"},
      {FlagsLine("CM,ibn,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("CM,Ibn:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("CM,IBN,ina:bbs.example"), kNoSources, kLeftOut},
      {FlagsLine("CM,IBN,Ina:bbs.example"), kAsterisk, "*"},
      {FlagsLine("CM,IBN,ip:192.0.2.1"), kIpFlag, kLeftOut},
      {FlagsLine("CM,ibn:bbs.example,IBN"), kAsterisk, "*"},
      {FlagsLine("CM,IBN,INA:BBS.Example"), kNoSources, "BBS.Example"},
      // The first occurrence of a flag name decides, also inside another flag.
      {FlagsLine("IBN,INA:first.example,INA:second.example"), kNoSources, "first.example"},
      {FlagsLine("IBN,XINA:bad_value,INA:good.example"), kNoSources, kLeftOut},
      {FlagsLine("IBN,XINA:bad_value,INA:good.example"), kAsterisk, "*"},
      {FlagsLine("XIBN:other,IBN:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("XIBN:24554,IBN:bbs.example"), kNoSources, kLeftOut},
      {FlagsLine("XIBN:24554,INA:bbs.example"), kNoSources, "bbs.example:24554"},
      {FlagsLine("IBN,VIP:bad_value,IP:192.0.2.1"), kIpFlag, kLeftOut},
      // Names are not fields: a trailing colon or a value follows the name directly.
      {FlagsLine("IBN,INA,INA:bbs.example"), kNoSources, "bbs.example"},
  });
}

// A blank or control byte in a port or phone part would split the node file line.
TEST(HostExtractorTest, PortsAndPhonePartsHoldNoBlankOrControlByte) {
  // Rows with a zero byte need the s suffix, or the text would end at that byte on its way into
  // std::string. "\x7f" and "80" are written as two literals because a hex escape takes in all the
  // hex digits that follow it.
  CheckExtractCases({
      {FlagsLine("IBN: 80,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:\t80,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:80 ,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:80\0evil.example,INA:bbs.example"s), kAllSources, kLeftOut},
      {FlagsLine("IBN:8\x7f,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example: 80"), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example:\t80"), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example:80\0"s), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example:80\0 evil"s), kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example:\x7f"
                 "80"),
       kAllSources, kLeftOut},
      {FlagsLine("IBN:bbs.example:\x1f"
                 "80"),
       kAllSources, kLeftOut},
      {FlagsLine("IBN:[2001:db8::1]: 443"), kAllSources, kLeftOut},
      {FlagsLine("IBN:[2001:db8::1]:443\0"s), kAllSources, kLeftOut},
      // Other number forms stay valid and are kept as written.
      {FlagsLine("IBN:$50,INA:bbs.example"), kNoSources, "bbs.example:$50"},
      {FlagsLine("IBN:bbs.example:+80"), kNoSources, "bbs.example:+80"},
      {FlagsLine("IBN:bbs.example:0x50"), kNoSources, "bbs.example:0x50"},
      {FlagsLine("IBN:[2001:db8::1]:$1BB"), kNoSources, "[2001:db8::1]:$1BB"},
      // Phone parts: the source fails and the next one is asked.
      {NodeLine("Some_BBS", "000-192-0- 2-1", "IBN"), kPhone, kLeftOut},
      {NodeLine("Some_BBS", "000-192-0- 2-1", "IBN,IP:ip.example"), kPhone | kIpFlag, "ip.example"},
      {NodeLine("Some_BBS", "000-192-0-2-\t1", "IBN"), kPhone | kAsterisk, "*"},
      {NodeLine("Some_BBS", "000-192-0-2-1\0"s, "IBN"), kPhone | kAsterisk, "*"},
      {NodeLine("Some_BBS", "000-$C0-+0-2-1", "IBN"), kPhone, "$C0.+0.2.1"},
  });
}

// The mailer that reads the node file takes a field beginning with "-" for an option.
TEST(HostExtractorTest, HostNeverBeginsWithDash) {
  // INA and IBN stand here without a colon, so neither gives a value and the search comes down to
  // the system name and the asterisk. The name has a dot after its first byte and only host name
  // bytes, so the leading "-" is all that refuses it.
  const std::string soundgarden =
      "Pvt,106,-.sOUNDGARDEn.-,Zoetermeer_Netherlands,Marco_Reparon,-Unpublished-,9600,"
      "CM,ITN,INA,IBN,U,MY";
  // A leading dash has two effects. In INA, IP or the system name it refuses that source and the
  // next one is asked; in the IBN value it leaves the whole line out. "IBN:-80" fails both ways,
  // as a host for its dash and as a port for lying below 1.
  CheckExtractCases({
      {soundgarden, kSystemName, kLeftOut},
      {soundgarden, kSystemName | kAsterisk, "*"},
      {NodeLine("-.sOUNDGARDEn.-", "-Unpublished-", "IBN:24554"), kSystemName | kAsterisk,
       "*:24554"},
      {NodeLine("-bbs.example", "000-192-0-2-1", "IBN,INA:-ina.example,IP:-ip.example"),
       kAllSources - kPhone, "*"},
      {NodeLine("sys.example", "-Unpublished-", "IBN,INA:-ina.example,IP:-ip.example"), kAllSources,
       "sys.example"},
      {FlagsLine("IBN,INA:-ina.example,IP:ip.example"), kIpFlag, "ip.example"},
      {FlagsLine("IBN:-bbs.example,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:-bbs.example:24554,INA:bbs.example"), kAllSources, kLeftOut},
      {FlagsLine("IBN:-80,INA:bbs.example"), kAllSources, kLeftOut},
      // A dash elsewhere is an ordinary host name byte.
      {NodeLine("bbs-.example-", "-Unpublished-", "IBN"), kSystemName, "bbs-.example-"},
  });
}

// Whole lines, with many flags around the ones that count and with node kinds such as Host, Hub,
// Point and Zone in field 0, which the extractor does not look at.
TEST(HostExtractorTest, RealListLines) {
  CheckExtractCases({
      {",19,FTSC_Administrator,Groton_CT,Andrew_Leary,1-860-446-6118,33600,H16,V34,VFC,V32T,"
       "XA,CM,INA:ftsc.bnbbbs.net,IBN:24555,IFC,ITN:60177,PING,TRACE",
       kNoSources, "ftsc.bnbbbs.net:24555"},
      {"Host,109,National_Capital_Area_Net_109,Washington_DC,Frank_Reid,1-757-481-6611,9600,CM,"
       "XA,V32b,V42b,V34,IBN:bbsdoors.com",
       kAllSources, "bbsdoors.com"},
      {",11,The_WormHole_II,Portland_Or,Rick_Smith,-Unpublished-,300,CM,IBN:bbs.wh2bbs.us:24555",
       kNoSources, "bbs.wh2bbs.us:24555"},
      {",1,bbsdev.net,Lake_Forest_CA,Stephen_Hurd,-Unpublished-,300,CM,XW,IBN", kSystemName,
       "bbsdev.net"},
      {",1,bbsdev.net,Lake_Forest_CA,Stephen_Hurd,-Unpublished-,300,CM,XW,IBN",
       kAllSources - kSystemName - kAsterisk, kLeftOut},
      {",1512,The.Geek2-Grotto.de,Neu-Isenburg,Hiro_Dudani,49-6102-320703,2400,CM,MO,XA,V22B,"
       "V42B,IBN,U,ENC",
       kPhone | kSystemName, "The.Geek2-Grotto.de"},
      {",103,HB3NOS,Ouwerkerk_NL,Henk_Blanken,Unpublished,9600,CM,ITN,INA:62.238.86.72,IBN,U,MY",
       kNoSources, "62.238.86.72"},
      {",4,Latin_America_Gate,Mora_NM,Brenda_Donovan,000-65-218-223-109,300,CM,MO,IBN,ITX,IMI,"
       "IFT,IP:binkd.region15.net",
       kPhone | kIpFlag, "65.218.223.109"},
      {",4,Latin_America_Gate,Mora_NM,Brenda_Donovan,000-65-218-223-109,300,CM,MO,IBN,ITX,IMI,"
       "IFT,IP:binkd.region15.net",
       kIpFlag, "binkd.region15.net"},
      {",4,Latin_America_Gate,Mora_NM,Brenda_Donovan,000-65-218-223-109,300,CM,MO,IBN,ITX,IMI,"
       "IFT,IP:binkd.region15.net",
       kNoSources, kLeftOut},
      // INA with a port is refused, the phone is all zeros, the system name has no dot.
      {"Hub,1,Awesome_Net,Portland_OR,Rick_Smith,000-000-000-000-000,9600,CM,"
       "INA:hub.awesomenet.us:24556,IBN,USC",
       kAllSources - kAsterisk, kLeftOut},
      {"Hub,1,Awesome_Net,Portland_OR,Rick_Smith,000-000-000-000-000,9600,CM,"
       "INA:hub.awesomenet.us:24556,IBN,USC",
       kAllSources, "*"},
      {"Point,28,MTN-Station,Simbirsk_Russia,Serge_Matyunin,-Unpublished-,300,IBN",
       kSystemName | kAsterisk, "*"},
      {"Zone,21,fsxNet_ZC,Dunedin_NZL,Paul_Hayton,-Unpublished-,300,ICM,MO,INA:net1.fsxnet.nz,"
       "IBN:24556,ZEC",
       kNoSources, "net1.fsxnet.nz:24556"},
  });
}

// A flag without a value and a flag that does not occur both give an empty string, so a caller of
// FlagValue cannot tell them apart.
TEST(HostExtractorTest, FlagValueTakesTheFirstOccurrenceUpToAComma) {
  struct Case {
    const char* name;
    const char* flags;
    const char* value;
  };
  // Only a comma ends a value, so "IBN:a:b,c:d" gives "a:b" with its colon kept. Names are matched
  // as plain bytes, which is why "XINA:first" answers for "INA:".
  const Case cases[] = {
      {"INA:", "CM,INA:bbs.example,IBN", "bbs.example"},
      {"INA:", "CM,INA:bbs.example", "bbs.example"},
      {"INA:", "INA:", ""},
      {"INA:", "INA:,x", ""},
      {"IBN:", "IBN:a:b,c:d", "a:b"},
      {"INA:", "XINA:first,INA:second", "first"},
      {"INA:", "CM,IBN", ""},
  };
  for (const Case& row : cases) {
    // The name is made a std::string first, because two character pointers cannot be joined with
    // +.
    SCOPED_TRACE(std::string(row.name) + " in \"" + row.flags + "\"");
    EXPECT_EQ(FlagValue(row.name, row.flags).ToString(), row.value);
  }
}

TEST(HostExtractorTest, IsHostName) {
  struct Case {
    std::string candidate;
    bool host_name;
  };
  const Case cases[] = {
      {"bbs.example", true},
      {"BBS.Example", true},
      {"192.0.2.1", true},
      {"a.", true},
      {"x-bit.org", true},
      {"bbs-.example-", true},
      {"1.2", true},
      {"", false},
      {"example", false},
      {".example", false},
      {".", false},
      {"bbs_example.org", false},
      {"bbs.example:80", false},
      {"bbs example.org", false},
      {"bbs.example ", false},
      {"bbs.example\0"s, false},
      {"\xE9t\xE9.example", false},
      {"[2001:db8::1]", true},
      {"[2001:DB8::1]", true},
      {"[1:]", true},
      {"[::1]", false},
      {"[:]", false},
      {"[abc]", false},
      {"2001:db8::1", false},
      {"[2001:db8::1", false},
      {"2001:db8::1]", false},
      {"[2001:db8::g]", false},
      {"[2001:db8:: 1]", false},
      {"[::ffff:192.0.2.1]", false},
      {"[1:2].example", false},
      {"[", false},
      {"]", false},
      // Never a leading "-", whichever branch would otherwise admit it.
      {"-.sOUNDGARDEn.-", false},
      {"-bbs.example", false},
      {"-", false},
      {"-.", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(Quoted(row.candidate));
    EXPECT_EQ(IsHostName(Str255::FromView(row.candidate)), row.host_name);
  }
}

// The rule of IsHostName for a candidate with a dot after its first byte and no leading
// "-": every byte one of - . 0-9 A-Z a-z.
bool DottedNameReference(const std::string& candidate) {
  // Plain comparisons, using neither kHostNameChars nor the block scan, so a mistake in either
  // shows up as a difference. Bytes from 128 up fall outside all three ranges whether char is
  // signed or not.
  for (const char byte : candidate) {
    const bool name_byte = byte == '-' || byte == '.' || (byte >= '0' && byte <= '9') ||
                           (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    if (!name_byte) return false;
  }
  return true;
}

TEST(HostExtractorTest, IsHostNameLooksAtEveryByteOfALongName) {
  // Every byte value at every place of names of 2 to 40 bytes (long ones are looked at a
  // block at a time), and the first dot at every place.
  for (std::size_t length = 2; length <= 40; ++length) {
    // Starts from a valid name such as "a.aaa", so that after one byte is changed the verdict
    // depends on that byte alone.
    std::string name(length, 'a');
    name[1] = '.';
    // Place 0 keeps its "a": a dash or a dot there would be refused for its position, which the
    // reference does not model.
    for (std::size_t at = 1; at < length; ++at) {
      // An int counter, since an unsigned char could not reach 256 and the loop would not end.
      for (int value = 0; value < 256; ++value) {
        std::string candidate = name;
        candidate[at] = static_cast<char>(value);
        // The dot is lost only when place 1 itself is overwritten, where 255 of the 256 values are
        // skipped. At later places the dot at place 1 remains.
        const bool dotted = candidate.find('.') != std::string::npos;
        if (!dotted) continue;  // the other rule, of bracketed addresses
        // ASSERT stops at the first wrong candidate, as one mistake could otherwise be reported
        // many thousands of times.
        ASSERT_EQ(IsHostName(Str255::FromView(candidate)), DottedNameReference(candidate))
            << Quoted(candidate);
      }
    }
    // Tests that the place of the first dot is worked out correctly. With the block scan and
    // length 20, the blocks start at 0 and 4, so a dot at 18 is bit 14 of the second block, and 4
    // + 14 = 18. A dot at place 0 must be refused, and no bracket is there to save it.
    for (std::size_t dot = 0; dot < length; ++dot) {
      std::string candidate(length, 'b');
      candidate[dot] = '.';
      ASSERT_EQ(IsHostName(Str255::FromView(candidate)), dot > 0) << Quoted(candidate);
    }
  }
}

// IsValidPort answers only whether the text is a port; it does not hand back a number. Extract
// keeps the port as written, so "00080" stays "00080" in the host.
TEST(HostExtractorTest, IsValidPort) {
  struct Case {
    std::string text;
    bool valid;
  };
  // Both ends of the range are tried in more than one spelling: "0" and "00" fall below 1, while
  // "65535" and "$FFFF" are the last valid values before "65536" and "$10000". Blanks are tried
  // before, inside and after the digits, because the number parser skips leading ones and would
  // let " 80" through by itself.
  const Case cases[] = {
      {"1", true},
      {"24554", true},
      {"65535", true},
      {"00080", true},
      {"$50", true},
      {"+80", true},
      {"0x50", true},
      {"X50", true},
      {"%1010000", true},
      {"&120", true},
      {"$FFFF", true},
      {"", false},
      {"0", false},
      {"00", false},
      {"65536", false},
      {"$10000", false},
      {"$FFFFFFFF", false},
      {"-1", false},
      {"-0", false},
      {"2147483648", false},
      {"1e3", false},
      {"http", false},
      {"+", false},
      {"$", false},
      {" 80", false},
      {"  80", false},
      {"\t80", false},
      {"80 ", false},
      {"8 0", false},
      {"80\0"s, false},
      {"80\0junk"s, false},
      {"\0"s, false},
      {"\x7f"
       "80",
       false},
      {"80\x7f", false},
      {"\r80", false},
      {"80\n", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(Quoted(row.text));
    EXPECT_EQ(IsValidPort(Str255::FromView(row.text)), row.valid);
  }
}

// Calls PhoneHost on a whole line, so finding field 5 is tested along with the reading of the
// phone.
TEST(HostExtractorTest, PhoneHost) {
  struct Case {
    std::string phone;
    std::optional<std::string> host;
  };
  // "000-192.0-2.1" becomes "000.192.0.2.1"; part 0 is all zeros, parts 1 to 4 lie within 0 to
  // 255, and the host is the text from part 1 on. One closing dash leaves an empty part 5 and
  // stays as a final dot, but two leave a "." there and are refused. "0-0-0-0-1" passes while
  // "000-0-0-0-0" does not, because a phone of nothing but zeros and separators is turned away
  // first.
  const Case cases[] = {
      {"000-192-0-2-1", "192.0.2.1"},
      {"0-192-0-2-1", "192.0.2.1"},
      {"000.192.0.2.1", "192.0.2.1"},
      {"000-192.0-2.1", "192.0.2.1"},
      {"0-0-0-0-1", "0.0.0.1"},
      {"000-0192-000-2-1", "0192.000.2.1"},
      {"000-$C0-+0-2-1", "$C0.+0.2.1"},
      {"000-192-0-2-0x1", "192.0.2.0x1"},
      {"000-192-0-2-1-", "192.0.2.1."},
      {"000-192-0-2-1.", "192.0.2.1."},
      {"000-192-0-2-256", kLeftOut},
      {"000-192-0-2--1", kLeftOut},
      {"000-192-0-2-$100", kLeftOut},
      {"000-192-0-2", kLeftOut},
      {"000-192--2-1", kLeftOut},
      {"000-192-0-2-1-5", kLeftOut},
      {"000-192-0-2-1--", kLeftOut},
      {"000-0-0-0-0", kLeftOut},
      {"000-000-000-000-000", kLeftOut},
      {"0", kLeftOut},
      {"01-192-0-2-1", kLeftOut},
      {"00a-192-0-2-1", kLeftOut},
      {"1-860-446-6118", kLeftOut},
      {"-Unpublished-", kLeftOut},
      {"", kLeftOut},
      {"000-192-0-2-x", kLeftOut},
      // Blank and control bytes in a part.
      {"000-192-0- 2-1", kLeftOut},
      {"000- 192-0-2-1", kLeftOut},
      {"000-192-0-2-\t1", kLeftOut},
      {"000-192-0-2-1\0"s, kLeftOut},
      {"000-192-0-2-1\0 evil"s, kLeftOut},
      {"000-192-0-\x7f"
       "2-1",
       kLeftOut},
  };
  for (const Case& row : cases) {
    const std::string line = NodeLine("Some_BBS", row.phone, "IBN");
    SCOPED_TRACE("line \"" + Visible(line) + "\"");
    Str255 host = kUntouched;
    const bool accepted = PhoneHost(Str255::FromView(line), &host);
    EXPECT_EQ(accepted, row.host.has_value());
    // For a refused phone the expected text falls back to kUntouched, so this one check covers
    // both outcomes.
    EXPECT_EQ(Visible(host.ToString()), Visible(row.host.value_or(kUntouched)));
  }
}

TEST(HostExtractorTest, SystemNameAndFlagHostLeaveHostUntouchedOnRefusal) {
  // One host goes through three refusals and is compared once after them, so a write by any of
  // them would show. The success that follows proves the same calls can change it.
  Str255 host = kUntouched;
  EXPECT_FALSE(SystemNameHost(Str255::FromView(NodeLine("My_BBS", "", "IBN")), &host));
  // "bbs.example:443" has a dot, so the name rule applies and the colon refuses it: a port is
  // accepted in the IBN value but not in INA.
  EXPECT_FALSE(FlagHost("INA:", "IBN,INA:bbs.example:443", &host));
  EXPECT_FALSE(FlagHost("INA:", "IBN,IP:bbs.example", &host));
  EXPECT_EQ(host.ToString(), kUntouched);
  EXPECT_TRUE(FlagHost("IP:", "IBN,IP:bbs.example", &host));
  EXPECT_EQ(host.ToString(), "bbs.example");
}

// Lines made of list-like pieces and hostile bytes: whatever is taken, the host is one
// clean field, and only lines whose flags mention IBN are taken.
TEST(HostExtractorTest, HostileLinesGiveCleanHostsOnly) {
  // clang-format off
  const std::vector<std::string> pieces = {
      ",", ",", "IBN", "IBN:", "INA:", "IP:", ":", "]:", "[", "]", ".", "-", "_", "a", "ibn",
      "*", "0", "000-", "192", "256", "80", "65535", "$", "+", "0x", "%", "::", "2001:db8",
      " ", "\t", "\0"s, "\x7f", "\x01", "\xff",
      "bbs.example", "-bbs.", "[2001:db8::1]", "192.0.2.1", "000-192-0-2-", "IBN:bbs.example:",
      "INA:bbs.example", "IP:192.0.2.1", ",IBN,"};
  // clang-format on
  std::mt19937 random(20240611);
  // Both ends of the range are included, hence size() - 1. The engine has a fixed seed, so a
  // failing line comes back on the next run with the same standard library. The comma is listed
  // twice and so is drawn twice as often as the other pieces.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(0, 16);
  // Joins 0 to 16 pieces, so a field may be empty. As pieces hold commas, one call can yield
  // several list fields and push the phone and the flags to other places.
  auto field = [&] {
    std::string text;
    for (int n = count(random); n > 0; --n) {
      text += pieces[pick(random)];
    }
    return text;
  };
  int taken_lines = 0;
  for (int round = 0; round < 40000; ++round) {
    std::string line = ",1," + field() + ",Somewhere,Some_Sysop," + field() + ",300," + field();
    // One field alone can reach 16 pieces of 16 bytes, so lines do run past 255. The cut is made
    // before the Str255 is built, which keeps the traced line and the tested one the same, and it
    // can fall in the middle of a flag or an address.
    if (line.size() > 255) line.resize(255);
    const Str255 text = Str255::FromView(line);
    // The two low bits of round step through all four settings of system name and asterisk, while
    // phone and IP flag stay on. Round 2, for example, has the asterisk without the system name.
    const int sources = kPhone | kIpFlag | ((round & 1) != 0 ? kSystemName : 0) |
                        ((round & 2) != 0 ? kAsterisk : 0);
    const HostExtractor extractor(SourcesOf(sources));
    Str255 host;
    // Lines left out are skipped without judging whether that was right; the tables above answer
    // for that. Only properties that must hold for a taken line are checked here.
    if (!extractor.Extract(ListLine(text.View()), &host)) continue;
    ++taken_lines;
    SCOPED_TRACE("line \"" + Visible(line) + "\" host \"" + Visible(host.ToString()) + "\"");
    // Takes the flags from the line again with its own field cut, independently of FlagMarks. Find
    // gives 0 when the text does not occur.
    ASSERT_NE(Find("IBN", ExtractField(text, 7, ',', false)), 0);
    ASSERT_FALSE(host.Empty());
    // At counts from 1, so this is the first byte; the check for an empty host has to come before
    // it.
    ASSERT_NE(host.At(1), '-');
    // Unsigned again, so that a byte like 0xFF does not compare as negative. The lower bound of 33
    // rules out the blank and the control bytes below it, 127 is the remaining ASCII control byte,
    // and a comma would begin another list field.
    for (unsigned char byte : host.View()) {
      ASSERT_TRUE(byte >= 33 && byte != 127 && byte != ',');
    }
  }
  // Without this lower bound the test would pass even if Extract refused every line, since the
  // loop would then check nothing.
  EXPECT_GT(taken_lines, 1000);  // the pieces do reach the taking paths
}

}  // namespace
}  // namespace vantrope
