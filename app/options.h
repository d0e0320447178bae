#pragma once

#include <optional>
#include <string>
#include <vector>

namespace washer {

// What the command line asked for.
struct Options {
  bool headless = false;
  int frames = 60;               // headless frames to run
  std::string dataDir;           // empty: the XDG data folder
  std::string assetDir;          // empty: the build's asset folder
  std::string scene;             // open this scene instead of booting
  std::string screenshot;        // write a PNG of the game's frame after `frames` frames
  std::string windowScreenshot;  // and of the whole window, bars included
  std::string replay;            // recorded session to play
  std::string record;            // write the session played to this file
  std::string level;             // a level file instead of the level list
  std::string checkLevel;        // a level file to check, and nothing else
  bool schema = false;           // print the content files' JSON Schema, and nothing else
  std::optional<int> autoplay;   // bot attempts
  // autoplay: the player model that plays
  std::string player = "perfect";
  bool census = false;  // autoplay: counts back to each level's first visit at every start
  unsigned seed = 1;
  bool mute = false;
  bool resetProgress = false;
  std::vector<int> taps;  // frames at which a scripted tap hits the frame's centre
  int windowWidth = 0;    // window points; 0: the portrait default
  int windowHeight = 0;
  bool fullscreen = false;
};

}  // namespace washer
