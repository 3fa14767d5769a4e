#pragma once
// LMD_RENDER_HOSTS: the hosts a render is spread over, a comma-separated list of entries
// "[N/][user@]host[:port]" and ":" (this machine), such as "8/render1,me@render2:2222,:".
// N is the number of POV-Ray jobs the host runs at once (one when not given; POV-Ray's own
// threads use its cores). Anything else, an ssh command or options among them, is refused:
// ssh options belong in an ssh config Host entry.
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

struct RenderHost {
  std::string login;  // ":" for this machine, else "[user@]host" as ssh takes it
  int port = 0;       // 0: ssh's own choice
  int slots = 0;      // the N of "N/", 0 when not given
};

// The hosts of `list`, or false with one line in `error` naming the entry that is not one.
bool parse_render_hosts(std::string_view list, std::vector<RenderHost>& hosts, std::string& error);

// Job slots all hosts have together; a host without "N/" counts as one.
int total_slots(const std::vector<RenderHost>& hosts);

// A short name for the progress line: "local" for ":", else the last word of the login
// as GNU parallel's job log gives it (user@host after an ssh command).
std::string host_label(std::string_view login);

}  // namespace adapter
