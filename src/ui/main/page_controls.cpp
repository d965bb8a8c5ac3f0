/*
 * A page's default list keys: a key goes to the open drop list, if there is one.
 */
#include "ui/main/page_controls.h"

#include "ui/main/page.h"
#include "ui/main/temp_list.h"

namespace rx {

bool Page::listKey(int key) {
    TempList* list = openList();
    return list && list->navigate(key);
}

}  // namespace rx
