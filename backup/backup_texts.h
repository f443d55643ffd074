// The texts of the backup, restore and deletion pages: where the language
// file keeps each one and its English default. Texts the language files do
// not hold yet (the messages about damaged input) are looked up the same
// way and show their English default until a file adds them.
#pragma once

#include "core/language_file.h"

namespace tav::backup_text {

// Section "Panel3".
inline constexpr LanguageText kBackup1{"Panel3", "Backup1", "Files"};
// Each entry is a section, a key and an English default; the language file is searched by the key,
// not by the constant's name (kStopQuestion below is looked up as "Question").
inline constexpr LanguageText kBackup2{"Panel3", "Backup2", "Zip-archives"};
// "Files" and "Zip-archives" here, and "Folder" and "Zip arc" under TypeFolder and TypeZip, are
// four separate keys, so changing one default leaves the other three as they are.
inline constexpr LanguageText kBackupFolderExists{
    "Panel3", "BackupFolderExists",
    "Backup folder already exists! Are you sure you wish to rewrite this backup?"};
// kBackupResult1 and kBackupResult5 are the two headlines of the result page, for a finished run
// and for a cancelled one; the three entries between them label its name, folder and type values.
inline constexpr LanguageText kBackupResult1{"Panel3", "BackupResult1",
                                             "Driver backup successfully completed!"};
inline constexpr LanguageText kBackupResult2{"Panel3", "BackupResult2", "Backup name"};
inline constexpr LanguageText kBackupResult3{"Panel3", "BackupResult3", "Backup saved to"};
inline constexpr LanguageText kBackupResult4{"Panel3", "BackupResult4", "Backup type"};
inline constexpr LanguageText kBackupResult5{"Panel3", "BackupResult5",
                                             "Driver backup was cancelled by user!"};
inline constexpr LanguageText kChooseFolder{"Panel3", "ChooseFolder", "Choose folder"};
// The same word as the status that the run's list gives a finished driver row.
inline constexpr LanguageText kComplete{"Panel3", "Complete", "Complete"};
inline constexpr LanguageText kDeleteQuestion{"Panel3", "DeleteQuestion",
                                              "Are you sure to wish to delete the driver(s)?"};
// Like kRestoreResult, this text has no placeholder and begins in lower case, so it does not read
// as a whole sentence on its own.
inline constexpr LanguageText kDeleteResult{"Panel3", "DeleteResult",
                                            "backup(s) was successfully removed!"};
inline constexpr LanguageText kDriversFound{"Panel3", "DriversFound", "Total drivers found"};
inline constexpr LanguageText kDriversSelected{"Panel3", "DriversSelected",
                                               "Total drivers selected for backup"};
inline constexpr LanguageText kFilesCopied{"Panel3", "FilesCopied", "Files copied"};
inline constexpr LanguageText kFolderNotFound{"Panel3", "FolderNotFound", "Folder not found!"};
inline constexpr LanguageText kRebootQuestion{"Panel3", "RebootQuestion",
                                              "Would you like to reboot your PC now?"};
inline constexpr LanguageText kRestoreQuestion{"Panel3", "RestoreQuestion",
                                               "Are you sure to wish you restore the driver(s)?"};
inline constexpr LanguageText kRestoreResult{"Panel3", "RestoreResult",
                                             "driver(s) was successfully restored!"};
inline constexpr LanguageText kRestored{"Panel3", "Restored", "Restored"};
inline constexpr LanguageText kScanning{"Panel3", "Scanning",
                                        "Scanning system folder. Please wait...."};
inline constexpr LanguageText kSelectDevice{"Panel3", "SelectDevice", "Please select a device!"};
inline constexpr LanguageText kSelectRestore{"Panel3", "SelectRestore",
                                             "Select the driver backup file you wish to restore"};
inline constexpr LanguageText kSkipped{"Panel3", "Skipped", "Skipped"};
inline constexpr LanguageText kSpecifyName{"Panel3", "SpecifyName",
                                           "Please specify a name of backup!"};
// The question that Cancel asks during a run; answering Yes stops the run at its next row.
inline constexpr LanguageText kStopBackup{"Panel3", "StopBackup",
                                          "Are you sure you wish to stop backup?"};
inline constexpr LanguageText kTypeFolder{"Panel3", "TypeFolder", "Folder"};
inline constexpr LanguageText kTypeZip{"Panel3", "TypeZip", "Zip arc"};
inline constexpr LanguageText kValidName{"Panel3", "ValidName",
                                         "Please specify valid name of backup!"};

// Section "Buttons".
inline constexpr LanguageText kStopQuestion{"Buttons", "Question",
                                            "Are you sure you wish to stop this scan?"};

// Damaged input and failing drives (not in the language files yet).
inline constexpr LanguageText kCatalogueNotText{
    "Panel3", "CatalogueNotText",
    "The backup list \"%s\" is damaged (it is not UTF-8 text). It was left as it is: repair or "
    "move it, then try again."};
// Takes two %s: the list's path first, then the reason. kCatalogueNotText above takes the path
// only.
inline constexpr LanguageText kCatalogueNotSaved{"Panel3", "CatalogueNotSaved",
                                                 "The backup list \"%s\" could not be saved: %s"};
// The second %s is followed directly by a space and the next sentence, so the reason put there has
// to carry its own closing full stop; the same holds for kBackupNotWritten.
inline constexpr LanguageText kBackupFolderRefused{
    "Panel3", "BackupFolderRefused",
    "The backup cannot be written to \"%s\": %s Nothing was changed."};
// Fits a run that ends as failed because the backup drive did not take a write.
inline constexpr LanguageText kBackupNotWritten{
    "Panel3", "BackupNotWritten",
    "The backup could not be written to \"%s\": %s The unfinished backup was removed; the "
    "other backups and the backup list were left as they were."};
// The %s names the archive; this fits a driver whose ExtractDriverArchive call returned false.
inline constexpr LanguageText kArchiveRefused{
    "Panel3", "ArchiveRefused",
    "The archive \"%s\" is damaged or holds files outside its driver folder; the driver was "
    "skipped."};
// The %s fits the path that DriverRegFilesAreSafe leaves in refused_file when it returns false.
inline constexpr LanguageText kRegFileRefused{
    "Panel3", "RegFileRefused",
    "The registry file \"%s\" names keys other than this driver's; the driver was skipped."};
}  // namespace tav::backup_text
