#include "auth/json/cJSON.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "SDITrace/SdiAppTrace.h"

namespace {

// The error level of the server's trace category.
constexpr uint32_t kReportMask = 0x10800;
constexpr int kReportNameChars = 64;
constexpr int kReportMessageChars = 160;

// Set before the first node exists and only read afterwards.
cJSON_Hooks gHooks = {cJSON_mymalloc, cJSON_myfree};

void* allocate(size_t size, const char* function) { return cJSON_malloc(size, function, __LINE__); }
void release(void* block, const char* function) { cJSON_free(block, function, __LINE__); }

int32_t truncated(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

void setNumberText(cJSON* item, const char* format, double x, int32_t i, bool integer)
{
    int n = integer ? std::snprintf(item->valueS, sizeof item->valueS, format, i)
                    : std::snprintf(item->valueS, sizeof item->valueS, format, x);
    if (n > kCJSONMaxNumberText) {
        n = kCJSONMaxNumberText;
        item->valueS[n] = '\0';
    }
    item->valueSN = n < 0 ? 0 : n;
}

void detach(cJSON* item)
{
    item->next = item->prev = item->parent = nullptr;
}

void append(cJSON* container, cJSON* item)
{
    item->parent = container;
    item->prev = container->tail;
    item->next = nullptr;
    if (container->tail)
        container->tail->next = item;
    else
        container->head = item;
    container->tail = item;
    ++container->N;
}

void unlink(cJSON* container, cJSON* item)
{
    if (item->prev)
        item->prev->next = item->next;
    else
        container->head = item->next;
    if (item->next)
        item->next->prev = item->prev;
    else
        container->tail = item->prev;
    --container->N;
    detach(item);
}

bool linked(const cJSON* item) { return item->next || item->prev || item->parent; }

bool sameName(const char* a, const char* b, int caseFlag)
{
    if (!a || !b)
        return a == b;
    if (!caseFlag)
        return std::strcmp(a, b) == 0;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

bool setName(cJSON* item, const char* name, int32_t nameN)
{
    if (item->name)
        return true;
    item->name = cJSON_strdup(name, nameN);
    item->nameN = item->name && name ? nameN : 0;
    return item->name != nullptr;
}

int addValueMember(cJSON* object, const char* name, int32_t nameN, cJSON* item)
{
    if (!item)
        return 0;
    if (!cJSON_AddItemToObject(object, name, nameN, item)) {
        cJSON_Delete(&item);
        return 0;
    }
    return 1;
}

bool validMemberTarget(const cJSON* object, const char* name, int32_t nameN)
{
    return object && name && nameN > 0;
}

}  // namespace

void* cJSON_mymalloc(size_t size, const char*, int) { return std::calloc(1, size ? size : 1); }

void cJSON_myfree(void* block, const char*, int)
{
    if (block)
        std::free(block);
}

void cJSON_InitHooks(const cJSON_Hooks* hooks)
{
    gHooks.malloc_fn = hooks && hooks->malloc_fn ? hooks->malloc_fn : cJSON_mymalloc;
    gHooks.free_fn = hooks && hooks->free_fn ? hooks->free_fn : cJSON_myfree;
}

const char* cJSON_GetErrorPtr() { return ""; }

void* cJSON_malloc(size_t size, const char* function, int line) { return gHooks.malloc_fn(size, function, line); }
void cJSON_free(void* block, const char* function, int line) { gHooks.free_fn(block, function, line); }

// A failure goes to the trace, bounded, when its level is on; the callers'
// messages never hold the input's bytes.
void cJSON_report(const char* function, int line, const char* message)
{
    sdiapp::tracef(kReportMask, "%.*s() Line: %d Error: %.*s", kReportNameChars, function ? function : "", line,
                   kReportMessageChars, message ? message : "");
}

cJSON* cJSON_New_Item_Type(int32_t type)
{
    auto* item = static_cast<cJSON*>(allocate(sizeof(cJSON), "cJSON_New_Item_Type"));
    if (!item)
        return nullptr;
    std::memset(item, 0, sizeof(cJSON));
    item->type = type;
    return item;
}

cJSON* cJSON_CreateObject() { return cJSON_New_Item_Type(CJSON_Object); }
cJSON* cJSON_CreateArray() { return cJSON_New_Item_Type(CJSON_Array); }
cJSON* cJSON_CreateTrue() { return cJSON_New_Item_Type(CJSON_True); }
cJSON* cJSON_CreateFalse() { return cJSON_New_Item_Type(CJSON_False); }
cJSON* cJSON_CreateNull() { return cJSON_New_Item_Type(CJSON_Null); }
cJSON* cJSON_CreateBool(int flag) { return cJSON_New_Item_Type(flag ? CJSON_True : CJSON_False); }

cJSON* cJSON_CreateDouble(double x)
{
    cJSON* item = cJSON_New_Item_Type(CJSON_Number);
    if (!item)
        return nullptr;
    item->valueD = x;
    item->valueI = truncated(x);
    setNumberText(item, "%.20g", x, 0, false);
    return item;
}

cJSON* cJSON_CreateInt(int32_t i)
{
    cJSON* item = cJSON_New_Item_Type(CJSON_Number);
    if (!item)
        return nullptr;
    item->valueI = i;
    item->valueD = i;
    setNumberText(item, "%d", 0, i, true);
    return item;
}

cJSON* cJSON_CreateString(const char* text, int32_t length)
{
    cJSON* item = cJSON_New_Item_Type(CJSON_String);
    if (!item || !text || length <= 0)
        return item;
    item->value = cJSON_strdup(text, length);
    if (!item->value) {
        cJSON_Delete(&item);
        return nullptr;
    }
    item->valueN = length;
    return item;
}

char* cJSON_strdup(const char* text, int32_t length)
{
    const size_t n = text && length > 0 ? static_cast<size_t>(length) : 0;
    auto* copy = static_cast<char*>(allocate(n + 1, "cJSON_strdup"));
    if (!copy)
        return nullptr;
    if (n)
        std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

int cJSON_AddItemToArray(cJSON* array, cJSON* item)
{
    if (!array || !item || array->type != CJSON_Array || item->name || array == item)
        return 0;
    append(array, item);
    return 1;
}

int cJSON_AddItemToObject(cJSON* object, const char* name, int32_t nameN, cJSON* item)
{
    if (!item || !setName(item, name, nameN))
        return 0;
    if (!object || object == item)
        return 0;
    append(object, item);
    return 1;
}

int cJSON_ReplaceItemInParent(cJSON* container, cJSON* oldItem, cJSON* newItem)
{
    if (!container || !oldItem || !newItem)
        return 0;
    newItem->next = oldItem->next;
    newItem->prev = oldItem->prev;
    newItem->parent = container;
    if (newItem->next)
        newItem->next->prev = newItem;
    else
        container->tail = newItem;
    if (newItem->prev)
        newItem->prev->next = newItem;
    else
        container->head = newItem;
    detach(oldItem);
    cJSON_Delete(&oldItem);
    return 1;
}

int cJSON_ReplaceItemInArray(cJSON* array, int32_t index, cJSON* newItem)
{
    if (!newItem || linked(newItem) || !array || array->type != CJSON_Array)
        return 0;
    cJSON* old = cJSON_GetArrayItem(array, index);
    return old ? cJSON_ReplaceItemInParent(array, old, newItem) : 0;
}

int cJSON_ReplaceItemInObject(cJSON* object, const char* name, int32_t nameN, cJSON* newItem, int caseFlag)
{
    if (!name || !object || !newItem || linked(newItem) || !setName(newItem, name, nameN))
        return 0;
    if (cJSON* old = cJSON_GetObjectItem(object, name, nameN, caseFlag))
        return cJSON_ReplaceItemInParent(object, old, newItem);
    if (object == newItem)
        return 0;
    append(object, newItem);
    return 1;
}

cJSON* cJSON_RemoveItemFromArray(cJSON* array, int32_t index)
{
    if (!array || array->type != CJSON_Array)
        return nullptr;
    cJSON* item = cJSON_GetArrayItem(array, index);
    if (item)
        unlink(array, item);
    return item;
}

cJSON* cJSON_RemoveItemFromObject(cJSON* object, const char* name, int32_t nameN, int caseFlag)
{
    cJSON* item = cJSON_GetObjectItem(object, name, nameN, caseFlag);
    if (item)
        unlink(object, item);
    return item;
}

int cJSON_DeleteItemFromArray(cJSON* array, int32_t index)
{
    cJSON* item = cJSON_RemoveItemFromArray(array, index);
    const int found = item != nullptr;
    cJSON_Delete(&item);
    return found;
}

int cJSON_DeleteItemFromObject(cJSON* object, const char* name, int32_t nameN, int caseFlag)
{
    cJSON* item = cJSON_RemoveItemFromObject(object, name, nameN, caseFlag);
    const int found = item != nullptr;
    cJSON_Delete(&item);
    return found;
}

void cJSON_Delete(cJSON** item)
{
    if (!item)
        return;
    cJSON* node = *item;
    *item = nullptr;
    while (node) {
        cJSON* following = node->next;
        cJSON* children = node->head;
        release(node->name, "cJSON_DeleteItem");
        release(node->value, "cJSON_DeleteItem");
        release(node, "cJSON_DeleteItem");
        cJSON_Delete(&children);
        node = following;
    }
}

int cJSON_AddTrueToObject(cJSON* object, const char* name, int32_t nameN)
{
    return validMemberTarget(object, name, nameN) ? addValueMember(object, name, nameN, cJSON_CreateTrue()) : 0;
}

int cJSON_AddFalseToObject(cJSON* object, const char* name, int32_t nameN)
{
    return validMemberTarget(object, name, nameN) ? addValueMember(object, name, nameN, cJSON_CreateFalse()) : 0;
}

int cJSON_AddNullToObject(cJSON* object, const char* name, int32_t nameN)
{
    return validMemberTarget(object, name, nameN) ? addValueMember(object, name, nameN, cJSON_CreateNull()) : 0;
}

int cJSON_AddBoolToObject(cJSON* object, const char* name, int32_t nameN, int flag)
{
    return validMemberTarget(object, name, nameN) ? addValueMember(object, name, nameN, cJSON_CreateBool(flag)) : 0;
}

int cJSON_AddNumberToObject(cJSON* object, const char* name, int32_t nameN, double x)
{
    return validMemberTarget(object, name, nameN) ? addValueMember(object, name, nameN, cJSON_CreateDouble(x)) : 0;
}

int cJSON_AddStringToObject(cJSON* object, const char* name, int32_t nameN, const char* text, int32_t textN)
{
    if (!object || !name || !text)
        return 0;
    return addValueMember(object, name, nameN, cJSON_CreateString(text, textN));
}

int32_t cJSON_GetType(const cJSON* item) { return item ? item->type : 0; }
int cJSON_IsArray(const cJSON* item) { return item && item->type == CJSON_Array; }
int cJSON_IsObject(const cJSON* item) { return item && item->type == CJSON_Object; }
int cJSON_GetBool(const cJSON* item) { return item && item->type == CJSON_True; }
int32_t cJSON_GetInt(const cJSON* item) { return item && item->type == CJSON_Number ? item->valueI : 0; }
double cJSON_GetDouble(const cJSON* item) { return item && item->type == CJSON_Number ? item->valueD : 0.0; }

namespace {
const char* textOf(const cJSON* item, int32_t kind, int32_t* length)
{
    if (!item || item->type != kind) {
        if (length)
            *length = 0;
        return nullptr;
    }
    if (length)
        *length = item->valueN;
    return item->value;
}
}  // namespace

const char* cJSON_GetIntString(const cJSON* item, int32_t* length) { return textOf(item, CJSON_Number, length); }
const char* cJSON_GetString(const cJSON* item, int32_t* length) { return textOf(item, CJSON_String, length); }

const char* cJSON_GetName(const cJSON* item, int32_t* length)
{
    if (length)
        *length = item ? item->nameN : 0;
    return item ? item->name : nullptr;
}

cJSON* cJSON_GetValue(const cJSON* item)
{
    if (!item)
        return nullptr;
    if (item->type >= CJSON_False && item->type <= CJSON_String)
        return const_cast<cJSON*>(item);
    if (item->type == CJSON_Array || item->type == CJSON_Object)
        return item->head;
    return nullptr;
}

int32_t cJSON_GetArraySize(const cJSON* item) { return cJSON_IsArray(item) ? item->N : 0; }
int32_t cJSON_GetObjectSize(const cJSON* item) { return cJSON_IsObject(item) ? item->N : 0; }

cJSON* cJSON_GetArrayItem(const cJSON* array, int32_t index)
{
    if (!cJSON_IsArray(array) || index < 0)
        return nullptr;
    cJSON* child = array->head;
    for (; child && index > 0; --index)
        child = child->next;
    return child;
}

cJSON* cJSON_GetObjectItem(const cJSON* object, const char* name, int32_t, int caseFlag)
{
    if (!cJSON_IsObject(object))
        return nullptr;
    for (cJSON* child = object->head; child; child = child->next)
        if (sameName(child->name, name, caseFlag))
            return child;
    return nullptr;
}

int cJSON_IsRoot(const cJSON* item) { return (cJSON_IsArray(item) || cJSON_IsObject(item)) && !item->parent; }
int cJSON_HasParent(const cJSON* item) { return item && item->parent; }
cJSON* cJSON_GetParent(const cJSON* item) { return item ? item->parent : nullptr; }

cJSON* cJSON_GetRoot(const cJSON* item)
{
    if (!item || !item->parent)
        return nullptr;
    cJSON* top = item->parent;
    while (top->parent)
        top = top->parent;
    return top;
}

int cJSON_HasChildren(const cJSON* item) { return item && item->head; }
cJSON* cJSON_GetHeadChild(const cJSON* item) { return item ? item->head : nullptr; }
cJSON* cJSON_GetTailChild(const cJSON* item) { return item ? item->tail : nullptr; }
cJSON* cJSON_GetNextItem(const cJSON* item) { return item ? item->next : nullptr; }
cJSON* cJSON_GetPrevItem(const cJSON* item) { return item ? item->prev : nullptr; }

int cJSON_Equal(const cJSON* first, const cJSON* second, int caseFlag)
{
    if (!first || !second || first->type != second->type)
        return 0;
    switch (first->type) {
    case CJSON_False:
    case CJSON_True:
    case CJSON_Null:
        return 1;
    case CJSON_Number:
        return first->valueD == second->valueD;
    case CJSON_String:
        if (!first->value || !second->value)
            return !first->value && !second->value;
        return std::strcmp(first->value, second->value) == 0;
    case CJSON_Array: {
        if (first->N != second->N)
            return 0;
        for (const cJSON *a = first->head, *b = second->head; a && b; a = a->next, b = b->next)
            if (!cJSON_Equal(a, b, caseFlag))
                return 0;
        return 1;
    }
    case CJSON_Object: {
        if (first->N != second->N)
            return 0;
        for (const cJSON* a = first->head; a; a = a->next)
            if (!cJSON_Equal(a, cJSON_GetObjectItem(second, a->name, a->nameN, caseFlag), caseFlag))
                return 0;
        return 1;
    }
    default:
        return 0;
    }
}

namespace {
cJSON* copyOne(const cJSON* item)
{
    switch (item->type) {
    case CJSON_False:
    case CJSON_True:
    case CJSON_Null:
        return cJSON_New_Item_Type(item->type);
    case CJSON_Number:
        return cJSON_CreateDouble(item->valueD);
    case CJSON_String:
        return cJSON_CreateString(item->value, item->valueN);
    case CJSON_Array:
    case CJSON_Object:
        break;
    default:
        return nullptr;
    }
    cJSON* copy = cJSON_New_Item_Type(item->type);
    if (!copy)
        return nullptr;
    for (const cJSON* child = item->head; child; child = child->next) {
        cJSON* c = copyOne(child);
        if (c && child->name && !setName(c, child->name, child->nameN))
            cJSON_Delete(&c);
        if (!c) {
            cJSON_Delete(&copy);
            return nullptr;
        }
        append(copy, c);
    }
    return copy;
}
}  // namespace

cJSON* cJSON_Copy(const cJSON* item) { return item ? copyOne(item) : nullptr; }

const char* cJSON_number_end(const char* text, int32_t length)
{
    if (!text)
        return text;
    int32_t n = 0;
    while (n < length && text[n] && (std::isdigit(static_cast<unsigned char>(text[n])) || text[n] == '+' ||
                                     text[n] == '-' || text[n] == '.' || text[n] == 'e' || text[n] == 'E'))
        ++n;
    return text + n;
}

char* cJSON_encode_rv(char* start, char* end, int32_t* position)
{
    if (!end) {
        *position = 0;
        return nullptr;
    }
    *position += static_cast<int32_t>(end - start);
    return start;
}
