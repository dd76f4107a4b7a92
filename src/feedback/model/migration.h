#pragma once

#include "feedback/model/conversation_store.h"

/// Carries what older versions of the client kept in the user defaults into the store. An old form
/// is removed only once the new one is on the disk.
namespace feedback {

/// The oldest form, a plain list, replaces the conversation. In any case a conversation without a
/// feedback id gets that of its first record.
void upgradeOldData(ConversationStore &store);

/// The keyed archive from before version 2.3 is added to the conversation. False if there is none
/// that can be read.
bool migrateDataBefore2_3(ConversationStore &store);
inline bool migrateDataBefore2_3withCoder(ConversationStore &store) {
    return migrateDataBefore2_3(store);
}

/// Copies the conversation's recordings into the recordings folder. The records stay as they are.
void migrateWavData(const ConversationStore &store);

} // namespace feedback
