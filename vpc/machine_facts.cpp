/*
 * Fills MachineFacts from a JSON profile, with a default for each missing or mistyped value,
 * matching a 64-bit Windows 6.1, build 7601, in English. The helpers return their fallback
 * whenever a key is absent or of another JSON type. The folder paths are derived from the drive of
 * windows_dir and from whether the major version is below 6. On a non-object profile or "os", an
 * unusable user name, a path that is not a full drive path or a bad drive letter, it writes error
 * and returns false, and f may then be partly filled.
 */
#include "vpc/machine_facts.h"

#include <cctype>

#include "platform/file_names.h"
#include "platform/text.h"

namespace tav::vpc {

namespace {

// A value of another type, such as a number under a string key, counts as absent.
std::string JsonString(const nlohmann::json& j, const char* key, std::string fallback) {
  auto it = j.find(key);
  return (it != j.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

// is_number also accepts floating-point values, which get<T> converts to T.
template <typename T>
T JsonNumber(const nlohmann::json& j, const char* key, T fallback) {
  auto it = j.find(key);
  return (it != j.end() && it->is_number()) ? it->get<T>() : fallback;
}

// "C:\..." : a drive letter, a colon and a backslash.
bool IsFullDrivePath(const std::string& path) {
  // The cast keeps std::isalpha defined for bytes above 127.
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         path[2] == '\\';
}

// Only a JSON true or false is taken; 1 or "true" gives the fallback.
bool JsonBool(const nlohmann::json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  return (it != j.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

}  // namespace

bool ParseMachineFacts(const nlohmann::json& profile, MachineFacts* f, std::string* error) {
  if (!profile.is_object()) {
    *error = "the profile is not a JSON object";
    return false;
  }
  // value() supplies the default only when "os" is absent, so an "os" of another type is caught by
  // the check below.
  const nlohmann::json os = profile.value("os", nlohmann::json::object());
  if (!os.is_object()) {
    *error = "the profile's \"os\" is not an object";
    return false;
  }
  f->os_name = JsonString(os, "name", "Windows 7 Professional");
  f->major = JsonNumber<uint32_t>(os, "major", 6);
  f->minor = JsonNumber<uint32_t>(os, "minor", 1);
  f->build = JsonNumber<uint32_t>(os, "build", 7601);
  f->service_pack = JsonNumber<uint16_t>(os, "service_pack", 0);
  f->version_available = JsonBool(os, "version_available", true);
  f->is_64bit = JsonBool(os, "64bit", true);
  f->has_wow64_call = JsonBool(os, "has_wow64_call", true);
  f->ui_language = JsonString(os, "ui_language", "English (United States)");
  f->ansi_code_page = JsonNumber<uint32_t>(os, "ansi_code_page", 1252);
  f->computer_name = JsonString(os, "computer_name", "TAVROLIN-PC");
  f->user_name = JsonString(os, "user_name", "User");
  // The user's name becomes a folder name under the profiles folder.
  if (!platform::IsSafeFileName(f->user_name)) {
    *error = "the user name \"" + f->user_name + "\" is no file name (" +
             platform::NameFaultText(platform::FileNameFault(f->user_name)) + ")";
    return false;
  }
  // The value is given in megabytes and shifted into bytes: 8192 << 20 = 8589934592.
  f->total_memory = JsonNumber<uint64_t>(os, "total_memory_mb", 8192) << 20;
  f->time_zone_bias = JsonNumber<int32_t>(os, "time_zone_bias", 0);
  f->is_admin = JsonBool(os, "admin", true);
  f->manufacturer = JsonString(os, "manufacturer", "");
  f->model = JsonString(os, "model", "");
  f->windows_dir = JsonString(os, "windows_dir", "C:\\Windows");
  // A size of at least four requires a folder name after "C:\", so "C:\" alone is refused.
  if (f->windows_dir.size() < 4 || !IsFullDrivePath(f->windows_dir)) {
    *error = "the Windows folder must be a full path such as C:\\Windows";
    return false;
  }

  // Its first two characters, such as "C:", give the drive for every default folder below.
  const std::string drive = f->windows_dir.substr(0, 2);
  // Before version 6 the XP layout is used: major 5 with user "User" gives "C:\Documents and
  // Settings\User" and "...\User\Application Data".
  const bool xp = f->major < 6;
  const std::string profiles = xp ? drive + "\\Documents and Settings" : drive + "\\Users";
  // The per-user folders below are derived from this value, whether it is given or defaulted.
  f->profile_dir = JsonString(os, "profile_dir", profiles + "\\" + f->user_name);
  if (!IsFullDrivePath(f->profile_dir)) {
    *error = "the profile folder must be a full path such as C:\\Users\\User";
    return false;
  }
  f->app_data_dir = f->profile_dir + (xp ? "\\Application Data" : "\\AppData\\Roaming");
  f->local_app_data_dir =
      f->profile_dir + (xp ? "\\Local Settings\\Application Data" : "\\AppData\\Local");
  f->documents_dir = f->profile_dir + (xp ? "\\My Documents" : "\\Documents");
  f->common_app_data_dir =
      xp ? profiles + "\\All Users\\Application Data" : drive + "\\ProgramData";
  f->program_files_dir = drive + "\\Program Files";
  // This is empty on a 32-bit PC, whose product folder then lies under Program Files.
  f->program_files_x86_dir = f->is_64bit ? drive + "\\Program Files (x86)" : "";
  const std::string product_folder =
      (f->is_64bit ? f->program_files_x86_dir : f->program_files_dir) + "\\Tavrolin";
  f->program_path = JsonString(profile.value("program", nlohmann::json::object()), "path",
                               product_folder + "\\Tavrolin.exe");
  if (!IsFullDrivePath(f->program_path)) {
    *error =
        "the program path must be a full path such as C:\\Program Files\\Tavrolin\\Tavrolin.exe";
    return false;
  }

  const nlohmann::json locale = profile.value("locale", nlohmann::json::object());
  f->short_date = JsonString(locale, "short_date", "M/d/yyyy");
  f->long_date = JsonString(locale, "long_date", "dddd, MMMM d, yyyy");
  f->time_format = JsonString(locale, "time_format", "h:mm:ss tt");
  f->date_separator = JsonString(locale, "date_separator", "/");
  f->time_separator = JsonString(locale, "time_separator", ":");
  f->decimal_separator = JsonString(locale, "decimal_separator", ".");
  f->thousand_separator = JsonString(locale, "thousand_separator", ",");
  f->am = JsonString(locale, "am", "AM");
  f->pm = JsonString(locale, "pm", "PM");

  f->drives.clear();
  const nlohmann::json drives = profile.value("drives", nlohmann::json::array());
  for (const auto& d : drives) {
    const std::string letter = JsonString(d, "letter", "");
    // Exactly one alphabetic character is accepted; "" or "CD" ends parsing with an error.
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) {
      *error = "a drive letter must be one letter";
      return false;
    }
    // The letter is stored upper-case, as DriveOf compares it. A drive with read_only false and
    // size 0 takes every change.
    f->drives.push_back({AsciiUpper(letter[0]), JsonString(d, "device", ""),
                         JsonBool(d, "read_only", false), JsonNumber<uint64_t>(d, "size", 0)});
  }
  // A profile that lists no drives gets a single C: drive that is neither write-protected nor of a
  // fixed size.
  if (f->drives.empty())
    f->drives.push_back({'C', "\\Device\\HarddiskVolume2"});
  return true;
}

}  // namespace tav::vpc
