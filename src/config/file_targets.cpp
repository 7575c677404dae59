#include "config/file_targets.h"

#include <cctype>

#include "config/config.h"
#include "platform/file_transfer.h"
#include "ui/boxes.h"
#include "ui/fileselect.h"

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}



}  // namespace


std::string unwritable_target_reason(const std::string& path) {
    if (is_own_swap_file(path)) return OWN_SWAP_FILE_MESSAGE;
    const std::string real = follow_links(path);
    const FileStamp stamp = file_stamp(real);
    if (!stamp.known) return "";
    const std::string reason = unreadable_file_reason(real);
    if (reason == "Is a folder" || reason == "Not a plain file") return file_name_of(path) + ": " + reason;
    // The same test the writer makes, without writing anything.
    if (file_is_read_only(real)) return READ_ONLY_TEXT;
    return "";
}

std::string with_default_extension(const std::string& path, const std::string& extension) {
    if (extension.empty() || path.empty()) return path;
    const std::string name = file_name_of(path);
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + extension;
}

std::string replace_question(const std::string& path) {
    return "ARE YOU SURE YOU WANT TO REPLACE " + upper(file_name_of(path)) + "?";
}

std::string choose_file_to_write(const WriteTarget& target) {
    std::string preset = target.preset;
    std::string mask = target.mask;
    for (;;) {
        std::string ended;
        std::string path = select_file_to_write(mask, target.title, preset, &ended);
        if (!ended.empty()) {
            mask = ended;
            if (target.final_mask) *target.final_mask = ended;
        }
        if (path.empty()) return "";
        path = with_default_extension(path, target.extension);
        preset = path;
        const std::string why = unwritable_target_reason(path);
        if (!why.empty()) {
            message_box(why);
            continue;
        }
        const FileStamp now = file_stamp(path);
        if (!now.known) return path;
        if (!target.open_file.empty() && same_file(path, target.open_file)) {
            // Ours to replace, unless another program wrote it meanwhile.
            if (!target.open_stamp.known || same_contents_stamp(now, target.open_stamp)) return path;
            if (confirm_box(upper(file_name_of(path)) + FILE_CHANGED_QUESTION_END) == CONFIRM_YES) return path;
            continue;
        }
        if (confirm_box(replace_question(path)) == CONFIRM_YES) return path;
    }
}
