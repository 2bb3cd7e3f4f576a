// The camera-groups table: which groups start the show, which cameras of a group play back and forth, stand
// still or cycle, which groups are cut to through black, and which groups must not follow each other.
#pragma once

#include <set>
#include <string>
#include <vector>

// Every maximal run of the digits 0-9 in the text, as a non-negative number, in order; a run too long for an
// int gives the largest int.
std::vector<int> ParseNumbers(const std::string &text);

struct CameraGroupsFile {
  std::set<int> startGroups;
  std::set<int> reversiveGroups;
  std::set<int> staticGroups;
  std::set<int> cycledGroups;
  std::set<int> fadeGroups;
  // The lock lines in file order, each with its numbers.
  std::vector<std::vector<int>> locks;

  // Reads the lines (empty ones and "#" comments skipped, headers matched at the first character).
  void Parse(const std::vector<std::string> &lines);
  // Reads "CameraGroups.txt" from the main storage; a missing file leaves everything empty.
  void Load(const std::string &name = "CameraGroups.txt");
};
