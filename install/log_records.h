// The install log's record kinds: the tag each line starts with. A section is
//   [product] / <Version>,version / <Start> / records... / <Removed> (after an undo) / <End>
// Values follow the tag behind commas and are written byte for byte. The kinds below <End> came
// with the saved originals and the recovery; readers that do not know them pass them over.
#pragma once

namespace logtag {

inline constexpr const char Version[] = "<Version>";
inline constexpr const char Start[] = "<Start>";
inline constexpr const char NewDir[] = "<NewDir>";     // ,directory created
inline constexpr const char FileInst[] = "<FileInst>"; // ,file installed
inline constexpr const char WpsFolderAdd[] = "<WPSFolderAdd>";
inline constexpr const char WpsProgramAdd[] = "<WPSProgramAdd>";
inline constexpr const char WpsShadowAdd[] = "<WPSShadowAdd>";
inline constexpr const char WpsObjectAdd[] = "<WPSObjectAdd>";
inline constexpr const char CfRemLine[] = "<CFRemLine>"; // ,CONFIG.SYS path,line taken out
inline constexpr const char CfAddLine[] = "<CFAddLine>"; // ,CONFIG.SYS path,line put in
inline constexpr const char Removed[] = "<Removed>";
inline constexpr const char End[] = "<End>";

// ,destination directory (%USERPATH%) of the run
inline constexpr const char Destination[] = "<Destination>";
// ,the run's folder for saved originals
inline constexpr const char BackupDir[] = "<BackupDir>";
// ,temporary file a member is written to before it takes its name
inline constexpr const char FileTemp[] = "<FileTemp>";
// ,size,date and time (8 hex digits, DOS date high),file: what a file was once installed, so
// that a later removal can tell whether it changed since
inline constexpr const char FileStamp[] = "<FileStamp>";
// ,original,saved copy: written (and on the disk) before the original is moved away
inline constexpr const char FileSaved[] = "<FileSaved>";
// ,CONFIG.SYS path,copy taken before the installation changed it
inline constexpr const char ConfigSaved[] = "<ConfigSaved>";
// every selected package extracted whole: from here on an interrupted run is finished, not undone
inline constexpr const char Extracted[] = "<Extracted>";
// the setup script was started / has ended
inline constexpr const char ScriptRun[] = "<ScriptRun>";
inline constexpr const char ScriptDone[] = "<ScriptDone>";

// A removal of the product is a section of its own, "<Uninstall>" its first record; what it did:
inline constexpr const char Uninstall[] = "<Uninstall>";
inline constexpr const char ObjectDestroyed[] = "<ObjectDestroyed>"; // ,object id
inline constexpr const char ConfigRestored[] = "<ConfigRestored>";   // ,CONFIG.SYS path
inline constexpr const char FileDeleted[] = "<FileDeleted>";         // ,file
inline constexpr const char FileKept[] = "<FileKept>";         // ,file changed since, or in use
inline constexpr const char FileRestored[] = "<FileRestored>"; // ,original put back
inline constexpr const char DirRemoved[] = "<DirRemoved>";     // ,directory
inline constexpr const char DirKept[] = "<DirKept>"; // ,directory holding files not the product's

} // namespace logtag
