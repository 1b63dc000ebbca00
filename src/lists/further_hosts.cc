#include "lists/further_hosts.h"

#include <cstddef>

#include "lists/flag_marks.h"
#include "lists/host_extractor.h"

namespace vantrope {
namespace {

constexpr std::string_view kIbnFlag = "IBN:";
constexpr std::string_view kInaFlag = "INA:";
constexpr std::string_view kBareIbn = "IBN";

// The hosts taken so far, joined by ";", the first host counted among them for repeats.
class HostJoiner {
 public:
  explicit HostJoiner(std::string_view first_host) : first_host_(first_host) {}

  // Adds host (with ":" and port when port is not empty) unless it is a repeat; false once
  // a host did not fit, after which nothing more is taken.
  bool Take(std::string_view host, std::string_view port) {
    if (full_) return false;
    const std::size_t length = host.size() + (port.empty() ? 0 : 1 + port.size());
    if (IsTaken(host, port, length)) return true;
    const std::size_t separator = joined_.Empty() ? 0 : 1;
    if (static_cast<std::size_t>(joined_.Length()) + separator + length >
        static_cast<std::size_t>(Str255::kCapacity)) {
      full_ = true;
      return false;
    }
    if (separator != 0) joined_.AppendByte(';');
    joined_.AppendBytes(host.data(), host.size());
    if (!port.empty()) {
      joined_.AppendByte(':');
      joined_.AppendBytes(port.data(), port.size());
    }
    return true;
  }

  const Str255& Joined() const { return joined_; }

 private:
  static bool Equals(std::string_view taken, std::string_view host, std::string_view port,
                     std::size_t length) {
    if (taken.size() != length || taken.substr(0, host.size()) != host) return false;
    return port.empty() || (taken[host.size()] == ':' && taken.substr(host.size() + 1) == port);
  }

  bool IsTaken(std::string_view host, std::string_view port, std::size_t length) const {
    if (Equals(first_host_, host, port, length)) return true;
    std::string_view rest = joined_.View();
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      if (Equals(rest.substr(0, end), host, port, length)) return true;
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    return false;
  }

  std::string_view first_host_;
  Str255 joined_;
  bool full_ = false;
};

// Calls visit(flag) for every piece of flags between its commas, the last one left out
// when it may be cut; stops when visit returns false. False when it was stopped.
template <typename Visit>
bool ForEachFlag(std::string_view flags, bool last_flag_cut, Visit&& visit) {
  for (;;) {
    const std::size_t comma = flags.find(',');
    if (comma == std::string_view::npos) return last_flag_cut || visit(flags);
    if (!visit(flags.substr(0, comma))) return false;
    flags.remove_prefix(comma + 1);
  }
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

Str255 FurtherHosts(std::string_view flags, std::string_view first_host, bool last_flag_cut) {
  return FurtherHosts(FlagMarks(flags), first_host, last_flag_cut);
}

Str255 FurtherHosts(const FlagMarks& marks, std::string_view first_host, bool last_flag_cut) {
  // With one mention of "IBN" and at most one "INA:" a node has one host: the only IBN
  // flag gave it, or served the only INA host, which gave it. Most lines end here.
  if (!marks.MayHaveFurtherHosts()) {
    Str255 none;  // not Str255(), whose value-initialisation would clear all its bytes
    return none;
  }
  const std::string_view flags = marks.Flags();
  HostJoiner hosts(first_host);
  const bool room_left = ForEachFlag(flags, last_flag_cut, [&](std::string_view flag) {
    if (!StartsWith(flag, kIbnFlag)) return true;
    const std::string_view value = flag.substr(kIbnFlag.size());
    return ClassifyIbnValue(value) != IbnValue::kHost || hosts.Take(value, {});
  });
  if (!room_left) return hosts.Joined();

  // Each IBN flag without a host of its own is served by every INA host, with its port.
  ForEachFlag(flags, last_flag_cut, [&](std::string_view ibn_flag) {
    std::string_view port;
    if (ibn_flag != kBareIbn) {
      if (!StartsWith(ibn_flag, kIbnFlag)) return true;
      port = ibn_flag.substr(kIbnFlag.size());
      if (ClassifyIbnValue(port) != IbnValue::kBarePort) return true;
    }
    return ForEachFlag(flags, last_flag_cut, [&](std::string_view ina_flag) {
      if (!StartsWith(ina_flag, kInaFlag)) return true;
      const std::string_view value = ina_flag.substr(kInaFlag.size());
      return !IsHostNameText(value) || hosts.Take(value, port);
    });
  });
  return hosts.Joined();
}

}  // namespace vantrope
