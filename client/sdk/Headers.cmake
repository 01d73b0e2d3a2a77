# The installed headers: the session's, the call model's, the object
# helpers', and the API object headers they include (with the two value
# types and two text helpers those name). The tests compile each alone
# against the installed tree, so a header added to one of them that is not
# listed here fails there.
set(PLEXOR_CLIENT_HEADERS
  client/PlexorClient.h client/CallModel.h client/ClientObjects.h client/ClientObjectVisit.h
  CtiInterface/CtiApiClasses_Device.h CtiInterface/CtiApiClasses_Line.h CtiInterface/CtiApiClasses_Provider.h
  CtiInterface/CtiApiFields_Device.h CtiInterface/CtiApiFields_Line.h CtiInterface/CtiApiObject.h
  CtiInterface/CtiApiObjectIds.h CtiInterface/CtiApiObjects.h CtiInterface/CtiDeviceLineInfo.h
  CtiInterface/CtiEnum.h CtiInterface/CtiInterface_ApiValues.h CtiInterface/CtiInterface_CommonTypes.h
  CtiInterface/CtiInterface_Device.h CtiInterface/CtiInterface_Enums.h CtiInterface/CtiInterface_Handles.h
  CtiInterface/CtiInterface_Line.h CtiInterface/CtiInterface_Provider.h
  CtiInterface/CtiInterface_ProviderDeviceMessages.h CtiInterface/CtiInterface_ProviderMessages.h
  CtiInterface/CtiInterface_Scalars.h CtiInterface/CtiInterface_Types.h
  Sdl/runtime/SdlLocalNode.h Sdl/runtime/SdlProcessId.h Utilities/ZQUtf8.h Utilities/ZQUtility.h)
