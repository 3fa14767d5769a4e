// Finding a host program on a search path: the first runnable file of its name, passing
// over the adapter itself, by any link to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "adapter/program_on_path.h"
#include "tests/support/dos_host_tree.h"

namespace {

// Four directories each hold something called tool: a file without execute permission, a directory
// with it, and two runnable scripts. The search must pass the first two by and take first/tool, or
// second/tool when the first is the adapter itself.
TEST(ProgramOnPathTest, TheFirstRunnableFileOfTheNameThatIsNotSelf) {
  lmd_test::HostTree tree;
  ASSERT_TRUE(tree.ok());
  for (const char* dir : {"plain", "first", "second", "folder/tool"}) tree.dir(dir);
  tree.file("plain/tool", "#!/bin/sh\n");  // not executable
  tree.file("first/tool", "#!/bin/sh\n");
  tree.file("second/tool", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(tree.path("first/tool").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(tree.path("second/tool").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(tree.path("folder/tool").c_str(), 0755), 0);
  // A hard link gives the same file a second path, so comparing path texts would not recognise it;
  // the row "not itself by another link" needs a comparison of the files.
  ASSERT_EQ(::link(tree.path("first/tool").c_str(), tree.path("self-link").c_str()), 0);

  const std::string path = tree.path("plain") + ":" + tree.path("folder") + ":" +
                           tree.path("first") + ":" + tree.path("second");
  struct Case {
    const char* what;
    std::string name;
    std::string search_path;
    std::string self;
    std::string found;
  };
  // A name with a slash is returned as given, without a search and without a check: no ./x/tool
  // exists here.
  const Case cases[] = {
      {"the first runnable file", "tool", path, "", tree.path("first/tool")},
      {"not itself", "tool", path, tree.path("first/tool"), tree.path("second/tool")},
      {"not itself by another link", "tool", path, tree.path("self-link"),
       tree.path("second/tool")},
      {"none runnable", "tool", tree.path("plain") + ":" + tree.path("folder"), "", ""},
      {"no such name", "nosuch", path, "", ""},
      {"a name with a slash as it stands", "./x/tool", path, "", "./x/tool"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(adapter::find_host_program(c.name, c.search_path, c.self), c.found) << c.what;
}

}  // namespace
