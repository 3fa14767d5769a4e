#pragma once
// LMD_RENDER_HOSTS: the hosts a render is spread over, in GNU parallel's --sshlogin form
// ("8/render1,8/render2,:"). The list goes to GNU parallel unchanged; the adapter reads it
// only to know how many strips to make and what to call each host on its progress line.
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

struct RenderHost {
  std::string login;  // as GNU parallel names the host in its job log: the entry less "N/"
  int slots = 0;      // the N of "N/", 0 when not given
};

std::vector<RenderHost> parse_render_hosts(std::string_view list);

// Job slots all hosts have together; a host without "N/" counts as one.
int total_slots(const std::vector<RenderHost>& hosts);

// A short name for the progress line: "local" for ":", else the last word of the login
// (user@host of an ssh command).
std::string host_label(std::string_view login);

}  // namespace adapter
