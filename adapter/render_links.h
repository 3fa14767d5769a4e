#pragma once
// Names POV-Ray 3.7 can take for the files of a render. On its command line, and even quoted
// in an INI file, 3.7 fails on some names ("Failed to parse command-line option": ; # = [ ' "
// blanks, bytes above 127), and it appends its own extension to an output name that lacks it
// (CHESS.TGA becomes CHESS.TGA.tga). A private directory of the adapter's holds symbolic links
// with plain names to the scene, to the picture and to the picture's render state (3.7's
// .pov-state, which +c continues from), so POV-Ray reads and writes the chosen files
// themselves. The picture is written under a hidden name beside the chosen one and renamed
// over it only once it is whole, so the picture of an earlier render stays until then and a
// failed or killed render leaves no half picture under the chosen name. POV-Ray looks for
// included files in its working directory, which the links leave as it is, and checks its
// file permissions on the files the links lead to.
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

// Whether 3.7 takes `name` as it stands, in a switch or an INI file.
bool povray_takes_name(std::string_view name);

// The host's directory for temporary files: TMPDIR when it names one 3.7 takes, else /tmp.
std::string temporary_directory();

// Where the picture `picture` is written until it is whole: a hidden name beside it.
std::string new_picture_name(const std::string& picture);

class RenderLinks {
 public:
  RenderLinks() = default;
  ~RenderLinks();  // removes the links and their directory
  RenderLinks(const RenderLinks&) = delete;
  RenderLinks& operator=(const RenderLinks&) = delete;

  // The name to give POV-Ray for the scene `scene` (a host path): `scene` itself when 3.7
  // takes it or it is no file, else a link named like it, with _ for what 3.7 cannot take.
  // Empty, with one line in `error`, when no link can be made.
  std::string scene(const std::string& scene, std::string& error);

  // The name to give POV-Ray for writing `picture` (a host path) as a file of 3.7's
  // `extension` (".tga") whose render state is kept in `state`: a link that 3.7 writes the
  // picture through, to the hidden name beside `picture` (see new_picture_name).
  std::string picture(const std::string& picture, std::string_view extension,
                      const std::string& state, std::string& error);

  // After POV-Ray: a complete picture takes the chosen name (its time is the time it was
  // written); an incomplete one is removed. 3.7 removes a picture that is there before it
  // writes its own, so over one it writes beside the links, not through them; a picture
  // written so is moved too. At the end of a complete render 3.7 removes the state's link
  // but not the state file, which is then removed too. False, with one line in `error`,
  // when the picture could not be given its name.
  bool end_render(bool complete, std::string& error);

 private:
  bool link(const std::string& target, const std::string& name, std::string& path,
            std::string& error);

  std::string directory_;
  std::vector<std::string> links_;
  std::string picture_;       // the chosen picture
  std::string new_picture_;   // the hidden name beside it that a link leads to
  std::string picture_link_;  // and that link
  std::string state_;         // the state file a link leads to
};

}  // namespace adapter
