#pragma once
// File helpers of the trace library: files are opened without following
// links, and folders are made only below the installation root.

#include <cstdio>
#include <functional>
#include <string>

// fopen modes "r", "r+", "w", "w+"; a link or a non-regular file fails.
FILE* sdiOpenNoFollow(const char* path, const char* mode);

// Whether the path holds a ".." part.
bool sdiHasParentPart(const std::string& path);

// Makes the missing folders of dir (up to its last '/') with mode 0750,
// only below the installation root; created is called for each new one.
// False with the reason when an existing part is no folder, cannot be
// looked at, or cannot be made.
bool sdiCreateFolders(const std::string& dir, const std::function<void(const std::string&)>& created,
                      std::string& failure);
