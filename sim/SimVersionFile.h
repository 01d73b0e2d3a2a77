#pragma once
// The stand-in's package version, where the CTI server on the node reads
// the installed call-control version: the first line of
// <root>/usr/local/platform/versions/master.version, "master-<version>-<release>".

#include <string>

constexpr const char* kSimCallControlVersion = "1.0.0-1";

// True when the file was written.
bool simInstallVersionFile(const std::string& version = kSimCallControlVersion);
