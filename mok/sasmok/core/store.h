// The host's object store, with owners for what it hands out. Objects are stored with
// RalInsertObject itself.
#pragma once

#include <initializer_list>
#include <span>

#include "platform/host/store.h"
#include "sasmok/core/property_sets.h"

namespace sasmok {

// A snapshot of the objects of one type below `parent`, or in the whole store for NULL. A failed
// listing is empty. The entries may be changed and stored again, and die with the list.
class StoreList {
  public:
    StoreList(const SDOConfig* parent, u32 type);
    ~StoreList();
    StoreList(const StoreList&) = delete;
    StoreList& operator=(const StoreList&) = delete;

    u32 status() const { return status_; }
    u32 size() const { return count_; }
    bool empty() const { return count_ == 0; }
    SDOConfig* const* begin() const { return objects_; }
    SDOConfig* const* end() const { return objects_ + count_; }

  private:
    SDOConfig** objects_ = nullptr;
    u32 count_ = 0;
    u32 status_;
};

// A copy of the stored object that has the keys of `keys`, or none.
OwnedSet Retrieve(const SDOConfig* keys);

// The store's status, for each.
u32 DeleteWithChildren(const SDOConfig* object);
u32 RemoveStoredProperties(const SDOConfig* object, std::span<const PropertyId> ids);
u32 RemoveStoredProperty(const SDOConfig* object, PropertyId id);
u32 SendNotification(OwnedSet notification);

// Updates merge, so a fact that has ended must leave both `object` and its stored counterpart.
void Withdraw(SDOConfig* object, PropertyId id);

// An alert notification, still without object and replacement strings.
OwnedSet NewAlertNotification(u32 alert);

// The store also holds the objects of the host's other plug-ins.
bool IsOurs(const SDOConfig* object);

}  // namespace sasmok
