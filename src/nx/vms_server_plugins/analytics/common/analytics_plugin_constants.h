/*
 * Holds the fixed texts by which settings, events, camera metadata and camera commands are
 * recognised; there is no logic here, just strings matched or joined elsewhere. Setting ids are
 * put together from a section prefix, a rule key and a suffix, while event types, switches, topics
 * and class names are stored whole. A rule is therefore spelled several times in different forms,
 * and adding or renaming one means keeping its event type, key, switch and topic in step. Matching
 * is by exact characters, so a change of case alone makes a different id. Because the constants
 * have internal linkage, compare them by value and not by address.
 */
#pragma once

#include <string>

// Texts that several parts of the library, the host and the camera must spell
// exactly alike. Each one is defined here with internal linkage, so every
// translation unit holds its own identical copy, built before any entry point runs.

namespace nx::vms_server_plugins::analytics {

// ============================================================================
// Event type ids: the group, a point and the rule name. Manifests declare them
// and every event of that kind carries them.

// Intelligent analysis.
static const std::string kIntellgentEventGroup = "intelligent";
// The group text is written out again inside each id instead of being joined from the group
// constant. A change to "intelligent" must be made in both places, or these ids stop beginning
// with their group's name.
static const std::string kIntrusionEventType = "intelligent.intrusion";
static const std::string kLineCrossingEventType = "intelligent.lineCrossing";
static const std::string kDoubleCrossingEventType = "intelligent.doubleLineCrossing";
static const std::string kMultiLoiteringEventType = "intelligent.multiLoitering";
static const std::string kRetrogradeventType = "intelligent.retrograde";
static const std::string kPeopleCountEventType = "intelligent.peopleCount";
static const std::string kEnterAreaEventType = "intelligent.enterArea";
static const std::string kLeaveAreaEventType = "intelligent.leaveArea";
static const std::string kSmartMotionEventType = "intelligent.smartMotion";
static const std::string kNopParkingEventType = "intelligent.noParking";
static const std::string kFallEventType = "intelligent.fall";
static const std::string kFightEventType = "intelligent.fight";
static const std::string kRunningEventType = "intelligent.running";
// This id cannot be derived from the rule key by lowering its first letter: "QueLen" would give
// "queLen", which is how the report switch spells it, while the event type has a small "l" as
// well. Use the constant instead of computing the text.
static const std::string kQuelenEventType = "intelligent.quelen";
static const std::string kPerimeterEventType = "intelligent.perimeter";

// Fire and smoke analysis; the smoke and flame rule raises "flameSmoke".
static const std::string kAdvancedIntellgentEventGroup = "advancedIntelligent";
static const std::string kSmokerAdvancedEventType = "advancedIntelligent.smoker";
// The two words stand in the opposite order to the key "SmokeFlame" and the switch
// "event.smokeFlame.enable". Deriving the event type from either would give
// "advancedIntelligent.smokeFlame", which is not declared here, whereas the smoker and fire spot
// ids do follow from their keys.
static const std::string kSmokeFlameAdvancedEventType = "advancedIntelligent.flameSmoke";
static const std::string kFireSpotAdvancedEventType = "advancedIntelligent.fireSpot";

// Thermal, one for each thermal rule key.
static const std::string kThresholdAlarmThermalEventType = "thermal.thresholdAlarm";
// Each thermal event type is "thermal." and the rule key with its first letter lowered. Setting
// ids keep the capital, so "thermal.thresholdWarning" is an event type while
// "thermal.ThresholdWarning" begins that rule's setting ids. A comparison that ignores case would
// mix the two.
static const std::string kThresholdWarningThermalEventType = "thermal.thresholdWarning";
static const std::string kTemperatureDifferenceAlarmThermalEventType = "thermal.temperatureDifferenceAlarm";
static const std::string kTemperatureDifferenceWarningThermalEventType = "thermal.temperatureDifferenceWarning";
static const std::string kTemperatureSectionAlarmThermalEventType = "thermal.temperatureSectionAlarm";
static const std::string kTemperatureRiseAlarmThermalEventType = "thermal.temperatureRiseAlarm";
static const std::string kTemperatureRiseWarningThermalEventType = "thermal.temperatureRiseWarning";
// From here to the end of the group the ids match the keys of the thermal settings pages, not
// those of the thermal alarms.
static const std::string kAlarmConfigurationThermalEventType = "thermal.alarmConfiguration";
static const std::string kTemperatureParameterThermalEventType = "thermal.temperatureParameter";
static const std::string kAmbientTemperatureThermalEventType = "thermal.ambientTemperature";
static const std::string kPrivacyZoneMaskingThermalEventType = "thermal.privacyZoneMasking";
static const std::string kVersionInformationThermalEventType = "thermal.versionInformation";
static const std::string kLedControlThermalEventType = "thermal.ledControl";

// Lamp control: base id, start and stop buttons and the declared event type.
static const std::string kEventRedBlue = "event.redblue";
// The base id "event.redblue" is the beginning of the start, stop and action ids too. Compare
// whole strings: a test for the base as a prefix would also accept both buttons and the event
// type.
static const std::string kEventRedBlueStart = "event.redblue.start";
static const std::string kEventRedBlueStop = "event.redblue.stop";
static const std::string kRedBlueActionEventType = "event.redblue.action";
static const std::string kEventWhite = "event.white";
// The endings ".start" and ".stop" are the same for both lamps, so an ending alone does not tell
// which lamp is meant. The middle word, "white" or "redblue", has to be compared as well.
static const std::string kEventWhiteStart = "event.white.start";
static const std::string kEventWhiteStop = "event.white.stop";
static const std::string kWhiteActionEventType = "event.white.action";

// ============================================================================
// Rule keys: a key follows the section prefix, leads every setting id of its
// rule and starts its event captions.

// Intelligent analysis. The area people limit rule's captions use QueLenAlarmKey
// in place of its key.
static const std::string InstrustionKey = "Intrusion";
static const std::string lineCrossingKey = "LineCrossing";
// "DoubleLineCrossing" contains this key, so a plain substring search for "LineCrossing" finds
// both rules. With the section prefix in front they differ: "intelligent.LineCrossing" does not
// occur in "intelligent.DoubleLineCrossing".
static const std::string doubleLineCrossingKey = "DoubleLineCrossing";
static const std::string multiLoiteringCrossingKey = "MultiLoitering";
static const std::string retrogradeKey = "Retrograde";
static const std::string peopleCountKey = "PeopleCount";
static const std::string enterAreaKey = "EnterArea";
static const std::string leaveAreaKey = "LeaveArea";
static const std::string smartMotionKey = "SmartMotion";
static const std::string noParkingKey = "NoParking";
static const std::string QueLenKey = "QueLen";
// Meant for captions only: it gives "Area People Detect:STARTED", while the setting ids of the
// same rule are still led by "QueLen". Swapping the two would change the ids under which the
// rule's settings are stored.
static const std::string QueLenAlarmKey = "Area People Detect";
static const std::string RunningKey = "Running";
static const std::string FallKey = "Fall";
static const std::string FightKey = "Fight";
static const std::string PerimeterKey = "Perimeter";

// Fire and smoke analysis.
static const std::string smokerKey = "Smoker";
// Shares its first five letters with "Smoker". A search that stops at "Smoke" matches both rules,
// so the whole key must be compared.
static const std::string smokeFlameKey = "SmokeFlame";
static const std::string fireSpotKey = "FireSpot";

// Thermal alarms.
static const std::string thresholdAlarmKey = "ThresholdAlarm";
static const std::string thresholdWarningKey = "ThresholdWarning";
static const std::string temperatureDifferenceAlarmKey = "TemperatureDifferenceAlarm";
static const std::string temperatureDifferenceWarningKey = "TemperatureDifferenceWarning";
// The section measure has an alarm key but no warning key, unlike threshold, difference and rise.
// Code that forms an alarm and a warning for each measure would produce
// "TemperatureSectionWarning", which has no key, event type, switch or topic here.
static const std::string temperatureSectionAlarmKey = "TemperatureSectionAlarm";
static const std::string temperatureRiseAlarmKey = "TemperatureRiseAlarm";
static const std::string temperatureRiseWarningKey = "TemperatureRiseWarning";

// Thermal settings pages.
static const std::string alarmConfigurationKey = "AlarmConfiguration";
// Page keys follow the same "thermal." prefix as the alarm keys above. The two lists must
// therefore have no key in common, or a page and an alarm would share setting ids.
static const std::string temperatureParameterKey = "TemperatureParameter";
static const std::string ambientTemperatureKey = "AmbientTemperature";
static const std::string privacyZoneMaskingKey = "PrivacyZoneMasking";
static const std::string versionInformationKey = "VersionInformation";
static const std::string ledControlKey = "LedControl";

// ============================================================================
// Settings section prefixes, followed by a rule key.

static const std::string kIntelligent = "intelligent.";
// The closing point belongs to the prefix, and suffixes bring their own leading point, so the
// parts are joined with nothing between them: "intelligent." + "Intrusion" + ".enable" gives
// "intelligent.Intrusion.enable". The capital "I" here also keeps a case-sensitive search for
// "intelligent." from matching the advanced section.
static const std::string kAdvancedIntelligent = "advancedIntelligent.";
static const std::string kThermal = "thermal.";

// ============================================================================
// Whole setting ids of the device agents' switches.

// Report switches: "event.", the rule name and ".enable".
static const std::string kIntrusionEventEnable = "event.intrusion.enable";
// Not the same setting as the rule's own enable field, which would be
// "intelligent.LineCrossing.enable". Both end in ".enable" and name the same rule, so a check of
// the ending, or one that ignores case and prefix, cannot tell reporting from the rule itself.
static const std::string kLineCrossingEventEnable = "event.lineCrossing.enable";
static const std::string kDoubleCrossingEventEnable = "event.doubleLineCrossing.enable";
static const std::string kMultiLoiteringEventEnable = "event.multiLoitering.enable";
static const std::string kRetrogradEventEnable = "event.retrograde.enable";
static const std::string kPeopleCountEventEnable = "event.peopleCount.enable";
static const std::string kEnterAreaEventEnable = "event.enterArea.enable";
static const std::string kLeaveAreaEventEnable = "event.leaveArea.enable";
static const std::string kSmartMotionEventEnable = "event.smartMotion.enable";
static const std::string kNoParkingEventEnable = "event.noParking.enable";
static const std::string kFallEventEnable = "event.fall.enable";
static const std::string kFightEventEnable = "event.fight.enable";
static const std::string kRunningEventEnable = "event.running.enable";
static const std::string kQueLenEventEnable = "event.queLen.enable";
static const std::string kPerimeterEventEnable = "event.perimeter.enable";
static const std::string kSmokerEventEnable = "event.smoker.enable";
static const std::string kSmokeFlameEventEnable = "event.smokeFlame.enable";
static const std::string kFireSpotEventEnable = "event.fireSpot.enable";
// The thermal switches carry no section name, just as the intelligent and advanced ones do not.
// Rule names therefore share one space across the three sections, and a new rule needs a name that
// none of them uses yet.
static const std::string kThresholdAlarmEventEnable = "event.thresholdAlarm.enable";
static const std::string kThresholdWarningEventEnable = "event.thresholdWarning.enable";
static const std::string kTemperatureDifferenceAlarmEventEnable = "event.temperatureDifferenceAlarm.enable";
static const std::string kTemperatureDifferenceWarningEventEnable = "event.temperatureDifferenceWarning.enable";
static const std::string kTemperatureSectionAlarmEventEnable = "event.temperatureSectionAlarm.enable";
static const std::string kTemperatureRiseAlarmEventEnable = "event.temperatureRiseAlarm.enable";
static const std::string kTemperatureRiseWarningEventEnable = "event.temperatureRiseWarning.enable";
static const std::string kAlarmConfigurationEventEnable = "event.alarmConfiguration.enable";
static const std::string kTemperatureParameterEventEnable = "event.temperatureParameter.enable";
static const std::string kAmbientTemperatureEventEnable = "event.ambientTemperature.enable";
static const std::string kPrivacyZoneMaskingEventEnable = "event.privacyZoneMasking.enable";
static const std::string kVersionInformationEventEnable = "event.versionInformation.enable";
static const std::string kLedControlEventEnable = "event.ledControl.enable";

// Object detection and licence plate switches.
static const std::string kObjectAttributeEnable = "ai.attribute.enable";
static const std::string kFaceObjectTypeEnable = "ai.face.enable";
static const std::string kPersonObjectTypeEnable = "ai.person.enable";
static const std::string kVehicleObjectTypeEnable = "ai.vehicle.enable";
// This text has the plural "attributes" under "lpr.", while the object detection switch has the
// singular "attribute" under "ai.". Neither can be formed from the other by changing the prefix
// alone.
static const std::string kSendAttritubeTypeEnable = "lpr.attributes.enable";

// Thermal event-type gates; the threshold one shares its text with the event type.
static const std::string kTemperDiffThermalTypeEnable = "thermal.temperatueDiff";
// Because the same text is also an event type id, the string by itself does not say which of the
// two is meant; that has to come from where it was read. Changing one of the two constants leaves
// the other behind.
static const std::string kThreshouldAlarmThermalTypeEnable = "thermal.thresholdAlarm";
// Unlike the threshold gate, this one equals no event type: the related type is
// "thermal.temperatureSectionAlarm". An event type id therefore cannot be used to look up this
// gate.
static const std::string kSectionAlarmThermalTypeEnable = "thermal.sectionAlarm";
static const std::string kTemperRiseThermalTypeEnable = "thermal.temperatueRise";

// ============================================================================
// Setting-id suffixes, appended to a rule key (or a key the thermal pages form).
// A choice's suffix already holds its field's suffix.

// Whole setting ids that nothing reads, kept with their rules.
static const std::string kAnalysisSettingType = "analysisSetttingType";
static const std::string kIntrusionEventSetting = "intrusion.setting";
static const std::string kLineCrossingEventSetting = "lineCrossing.setting";
static const std::string kDoubleCrossingEventSetting = "doubleLineCrossing.setting";
static const std::string kMultiLoiteringEventSetting = "multiLoitering.setting";
static const std::string kRetrogradEventSetting = "retrograde.setting";
static const std::string kPeopleCountEventSetting = "peopleCount.setting";
static const std::string kEnterAreaEventSetting = "enterArea.setting";
static const std::string kLeaveAreaEventSetting = "leaveArea.setting";
static const std::string kSmartMotionEventSetting = "smartMotion.setting";

// Rule fields and people counting intervals.
static const std::string kChannelIntelligentSetting = ".channel";
// Begins with the whole of ".channel", so a search for the shorter suffix also finds this one and
// ".channel2". Compare the full id or its exact ending. The same holds for ".outputChannel" and
// its numbered forms.
static const std::string kChannel1IntelligentSetting = ".channel1";
static const std::string kChannel2IntelligentSetting = ".channel2";
static const std::string kEnableIntelligentSetting = ".enable";
// The capital "E" keeps this suffix and ".osdEnable" apart from ".enable": an id such as
// "Intrusion.drawEnable" does not end in ".enable" when case is respected.
static const std::string kDrawEnableIntelligentSetting = ".drawEnable";
static const std::string kOsdEnableIntelligentSetting = ".osdEnable";
static const std::string kAlarmIntervalIntelligentSetting = ".alarmInterval";
static const std::string kSensitivityIntelligentSetting = ".sensitivity";
static const std::string kMinLeftTimeIntelligentSetting = ".minLeftTime";
static const std::string kCountClearIntervalIntelligentSetting = ".countclear.interval";
// The interval texts do not contain ".countclear.interval". They are appended to the rule key, as
// in "PeopleCount.interval.tenmin", and not to the id of the clearing interval field.
static const std::string kIntervalTenMinIntelligentSetting = ".interval.tenmin";
static const std::string kIntervalHalfHourIntelligentSetting = ".interval.halfhour";
static const std::string kIntervalOneHourIntelligentSetting = ".interval.onehour";
static const std::string kIntervalTweHoueIntelligentSetting = ".interval.twehour";
static const std::string kIntervalOneDayIntelligentSetting = ".interval.oneday";

// Thermal page fields and their choices.
static const std::string kAreaTypeIntelligentSetting = ".areaType";
// Append a choice to the key and not to the field's id. Key + ".areaType.point" is the full
// choice, whereas adding it to an id that already ends in ".areaType" would repeat that part and
// match nothing.
static const std::string kAreaTypePointIntelligentSetting = ".areaType.point";
static const std::string kAreaTypeLineIntelligentSetting = ".areaType.line";
static const std::string kAreaTypeRectangleIntelligentSetting = ".areaType.rectangle";
static const std::string kAreaTypePolygonIntelligentSetting = ".areaType.polygon";
static const std::string kAlarmTypeIntelligentSetting = ".alarmType";
static const std::string kAlarmTypeThresholdIntelligentSetting = ".alarmType.threshold";
static const std::string kAlarmTypeTemperatureDifferenceIntelligentSetting = ".alarmType.temperatureDifference";
static const std::string kAlarmTypeTemperatureSectionIntelligentSetting = ".alarmType.temperatureSection";
static const std::string kAlarmTypeTemperatureRiseIntelligentSetting = ".alarmType.temperatureRise";
static const std::string kTemperatureUnitsSetting = ".temperatureUnits";
// The setting suffix is plural, ".temperatureUnits", but the camera's key is "TemperatureUnit".
// The length unit differs in the same way, ".lengthUnits" against "lengthUnit", so a camera key
// cannot be obtained by dropping the leading point.
static const std::string kTemperatureCelsiusUnitsSetting = ".temperatureUnits.celsius";
static const std::string kTemperatureFahrenheitUnitsSetting = ".temperatureUnits.fahrenheit";
static const std::string kLengthUnitsSetting = ".lengthUnits";
static const std::string kLengthUnitsMetersSetting = ".lengthUnits.meters";
static const std::string kLengthUnitsFeetSetting = ".lengthUnits.feet";
static const std::string kAreaIdDisplayTypeSetting = ".areaIdDisplayType";
static const std::string kAreaIdDisplayTypeAreaIDSetting = ".areaIdDisplayType.areaID";
static const std::string kAreaIdDisplayTypeAreaNameSetting = ".areaIdDisplayType.areaName";
static const std::string kTemperatureConsumeTypeSetting = ".temperatureConsumeType";
static const std::string kTemperatureConsumeTypeCloseSetting = ".temperatureConsumeType.close";
static const std::string kTemperatureConsumeJpegAndTemperatureSetting = ".temperatureConsumeType.jpegAndTemperature";
static const std::string kTemperatureConsumeTemperatureSetting = ".temperatureConsumeType.temperature";
static const std::string kAreaTempDisplayTypeSetting = ".areaTempDisplayType";
static const std::string kAreaTempDisplayTypeHiddenAreaSetting = ".areaTempDisplayType.hiddenAreaAndTempDisplay";
static const std::string kAreaTempDisplayTypeLowLeftSetting = ".areaTempDisplayType.lowLeft";
static const std::string kAreaTempDisplayTypeLowRightSetting = ".areaTempDisplayType.lowRight";
static const std::string kAreaTempDisplayTypeUpperRightSetting = ".areaTempDisplayType.upperRight";
static const std::string kAreaTempDisplayTypeDisplayAreaOnlySetting = ".areaTempDisplayType.displayAreaOnly";
static const std::string kAreaTempDisplayTypeFollowAreaSetting = ".areaTempDisplayType.followArea";
static const std::string kFontSizeTypeSetting = ".fontSizeType";
static const std::string kFontSizeTypeSmallSetting = ".fontSizeType.small";
static const std::string kFontSizeTypeMidSetting = ".fontSizeType.mid";
static const std::string kFontSizeTypeBigSetting = ".fontSizeType.big";
// Easily confused with ".areaTempDisplayType" above. The choices show the difference: that field
// takes values such as "lowLeft", about placing the display, and this one takes values such as
// "higTemp", about which temperatures are meant.
static const std::string kAreaTempTypeSetting = ".areaTempType";
static const std::string kAreaTempTypeHigTempSetting = ".areaTempType.higTemp";
static const std::string kAreaTempTypeHigAndLowSetting = ".areaTempType.higAndLowTemp";
static const std::string kAreaTempTypeHigLowAveSetting = ".areaTempType.higAndLowAndAverageTemp";
static const std::string kMeasureTypeSetting = ".measureType";
// The one choice defined for the measure type field.
static const std::string kMeasureTypeGeneralSetting = ".measureType.general";
static const std::string kMaptoOpticalTypeSetting = ".maptoOpticalType";
// "close" is the last part of a choice in four fields: this one, the temperature consume type, the
// LED display type and the limit type. The last part alone does not identify a choice, so keep the
// field's part when comparing.
static const std::string kMaptoOpticalTypeCloseSetting = ".maptoOpticalType.close";
static const std::string kMaptoOpticalTypeOnSetting = ".maptoOpticalType.on";
static const std::string kDimmingTypeSetting = ".dimmingType";
static const std::string kDimmingTypeAutoSetting = ".dimmingType.auto";
static const std::string kDimmingTypeManualSetting = ".dimmingType.manual";
static const std::string kLedControlIdSetting = ".ledControlId";
static const std::string kLedDisplayTypeSetting = ".ledDisplayType";
static const std::string kLedDisplayOpenTypeSetting = ".ledDisplayType.open";
static const std::string kLedDisplayCloseTypeSetting = ".ledDisplayType.close";
static const std::string kLedDisplayFlickerTypeSetting = ".ledDisplayType.flicker";
static const std::string kLedDisplayTimerTypeSetting = ".ledDisplayType.timer";
static const std::string kLedDisplayAlwaysOnTypeSetting = ".ledDisplayType.alarmAlwaysOn";
static const std::string kCavityTemperatureSetting = ".cavityTemperature";
static const std::string kCorrectionCoefficienteSetting = ".correctionCoefficient";
static const std::string kTransmissivityeSetting = ".transmissivity";
static const std::string kFontBorderSetting = ".fontBorder";
static const std::string kDisplayAlarmAreaSetting = ".displayAlarmArea";
static const std::string kAreaAlarmIntervalSetting = ".areaAlarmInterval";
static const std::string kAreaAlarmDelaySetting = ".areaAlarmDelay";
static const std::string kTemperatureRangeSetting = ".temperatureRange";
static const std::string kPreventOverheatModeSetting = ".preventOverheatMode";
static const std::string kAutoMaskingSetting = ".autoMasking";
static const std::string kTempRangeMinSetting = ".tempRangeMin";
static const std::string kTempRangeMaxSetting = ".tempRangeMax";
// Three colour bands begin here: large, range and small. Each has an enable field and a red, green
// and blue part held as separate settings, so a colour is complete only when its three parts are
// read together.
static const std::string kLargeEnableSetting = ".largeEnable";
static const std::string kLargeTemperatureSetting = ".largeTemperature";
static const std::string kLargeColor_RSetting = ".largeColor_R";
static const std::string kLargeColor_GSetting = ".largeColor_G";
static const std::string kLargeColor_BSetting = ".largeColor_B";
static const std::string kRangeEnableSetting = ".rangeEnable";
// The range band is bounded on both sides and has two temperatures, where the large and small
// bands have a single one. Code that treats the three bands alike must allow for the extra field.
static const std::string kRangeMinTemperatureSetting = ".rangeMinTemperature";
static const std::string kRangeMaxTemperatureSetting = ".rangeMaxTemperature";
static const std::string kRangeColor_RSetting = ".rangeColor_R";
static const std::string kRangeColor_GSetting = ".rangeColor_G";
static const std::string kRangeColor_BSetting = ".rangeColor_B";
static const std::string kSmallEnableSetting = ".smallEnable";
static const std::string kSmallTemperatureSetting = ".smallTemperature";
static const std::string kSmallColor_RSetting = ".smallColor_R";
static const std::string kSmallColor_GSetting = ".smallColor_G";
static const std::string kSmallColor_BSetting = ".smallColor_B";
static const std::string kRawUploadIntervalSetting = ".rawUploadInterval";
// Without its point this suffix is exactly the camera's key "environmentTemperature", and the next
// three suffixes match their camera keys too. The colour band suffixes do not: ".largeEnable"
// stands beside the key "LargeEnable", so dropping the point is no general rule.
static const std::string kEnvTemperatureSetting = ".environmentTemperature";
static const std::string kSelfAdaptiveEnvTempSetting = ".selfAdaptiveEnvironmentTemperature";
static const std::string kShieldEnableSetting = ".shieldEnable";
static const std::string kShowShieldEnableSetting = ".showShieldEnable";
// This suffix and the next three start with a capital, unlike the page fields above, and equal the
// camera's keys with a point in front. An id written as ".version" would be a different setting.
static const std::string kVersionSetting = ".Version";
static const std::string kSequenceSetting = ".Sequence";
static const std::string kFlickerIntervalSetting = ".FlickerInterval";
static const std::string kBrightnessSetting = ".Brightness";

// Target-type limits, people counting and alarm actions.
static const std::string kGroupIDIntelligentSetting = ".groupIDSetting";
static const std::string kGroupIDNoneIntelligentSetting = ".groupIDSetting.None";
static const std::string kLimitTypeIntelligentSetting = ".limitType";
static const std::string kLimitTypeCloseIntelligentSetting = ".limitType.close";
static const std::string kLimitTypePersonCarIntelligentSetting = ".limitType.personcar";
// The beginning of ".limitType.personcar". A prefix or substring test for persons would also
// accept the choice for persons and cars, so the whole text has to be equal. ".limitType.car" has
// no such overlap, as "personcar" has no point before "car".
static const std::string kLimitTypePersonIntelligentSetting = ".limitType.person";
static const std::string kLimitTypeCarIntelligentSetting = ".limitType.car";
static const std::string kLimitNumbersIntelligentSetting = ".limitNumbers";
// The minimum and maximum suffixes have a small "l" and a singular "Number", while the plain one
// is ".limitNumbers". They cannot be built by putting "min" or "max" in front of the plain suffix.
static const std::string kMinLimitNumbersIntelligentSetting = ".minlimitNumber";
static const std::string kMaxLimitNumberIntelligentSetting = ".maxlimitNumber";
static const std::string kShortestTimeIntelligentSetting = ".shortestTime";
static const std::string kOverPeopleAlarmIntelligentSetting = ".overpeoplealarm";
static const std::string kSetCorrectValueIntelligentSetting = ".setCorrectionValue";
static const std::string kCountCorrectValueIntelligentSetting = ".countCorrectionValue";
static const std::string kAlarmShouldIntelligentSetting = ".alarmshould";
static const std::string kOutputChannelIntelligentSetting = ".outputChannel";
static const std::string kOutputChannel1IntelligentSetting = ".outputChannel1";
static const std::string kOutputChannel2IntelligentSetting = ".outputChannel2";
static const std::string kAudibleAlarmIntelligentSetting = ".audibleAlarm";
static const std::string kFlashlightAlarmIntelligentSetting = ".flashlightAlarm";
static const std::string kAlarmRecordIntelligentSetting = ".alarmRecord";
static const std::string kSmtpIntelligentSetting = ".SMTP";
static const std::string kFtpLoadIntelligentSetting = ".FTPLoad";
static const std::string kSnapshotIntelligentSetting = ".snapshot";

// Figures: id is key, figure suffix, number and ".figure".
static const std::string kVideoStreamDrawIntelligentSetting = ".videoStreamDrawLine";
static const std::string kPolygonsIntelligentSetting = ".polygons";
// Is itself the start of ".polygons", so a search for the singular form also finds ids with the
// plural one. In a figure id the number follows directly, as in ".polygon2", which tells the two
// apart.
static const std::string kPolygonIntelligentSetting = ".polygon";
static const std::string kBoxIntelligentSetting = ".box";
// Closes a figure id: the number goes between the shape and this suffix, as in
// "intelligent.Intrusion.polygon2.figure". The leading point separates it from the JSON key
// "figure", which is used inside the value and not in the id.
static const std::string kFigureSetting = ".figure";
// The thermal choice ".areaType.line" ends in the same text. An id that ends in ".line" is
// therefore not enough to say that a line figure is meant; figure ids have a number and ".figure"
// after it.
static const std::string kLineIntelligentSetting = ".line";

// Thermal alarm-area fields.
static const std::string kNameSetting = ".Name";
static const std::string kWarningValueSetting = ".WarningValue";
static const std::string kAlarmValueSetting = ".AlarmValue";
static const std::string kMaximumAlarmValueSetting = ".MaximumAlarmValue";
static const std::string kDurationSetting = ".Duration";
static const std::string kEmissionRateSetting = ".EmissionRate";
static const std::string kDistanceSetting = ".Distance";
static const std::string kReflectionTemperatureOnSetting = ".ReflectionTemperatureOn";
// The beginning of ".ReflectionTemperatureOn", which is a separate field. A prefix match for the
// value would catch the switch too, so compare the complete suffix.
static const std::string kReflectionTemperatureSetting = ".ReflectionTemperature";
static const std::string kIgnoreObjectSetting = ".IgnoreObject";
static const std::string kAlarmEnableSetting = ".AlarmEnable";
static const std::string kMaskingEnableSetting = ".MaskingEnable";
// One of three similar texts: this area field, the rule field ".groupIDSetting", and the camera
// key "groupId" with a small "g" and "d". None of them equals another, and the constant names are
// close enough to be swapped without an error from the compiler.
static const std::string kGroupIDSetting = ".GroupID";

// Thermal alarm linkage channels.
static const std::string kLinkageChannel1Setting = ".linkageChannel1";
static const std::string kLinkageChannel2Setting = ".linkageChannel2";

// ============================================================================
// Figure values: JSON keys, and the colours written when a region's colour has no "#".

// Keys and line directions.
static const std::string kFigureJsonSetting = "figure";
static const std::string kColorJsonSetting = "color";
// Figure coordinates are fractions of the picture, while the camera counts in its own units, so
// values cross over through fractionToCameraUnits and cameraUnitsToFraction. At a scale of 200,
// for example, 0.25 becomes 50 on the way to the camera.
static const std::string kPointsJsonSetting = "points";
static const std::string kLabelJsonSetting = "label";
static const std::string kShowOnCameraJsonSetting = "showOnCamera";
static const std::string kDirectionJsonSetting = "direction";
static const std::string kAbsertDirection = "absent";
// Has the same text as the bounding-box edge "left" further down, and "right" is doubled likewise.
// They belong to different formats, the figure's JSON and the camera's XML, so a change to one
// must not be carried over to the other.
static const std::string kLeftDirection = "left";
static const std::string kRightDirection = "right";

// Colours.
static const std::string kVioletColorJsonSetting = "#e040fb";
// Colours are "#" and two hexadecimal digits each for red, green and blue. This one reads as red
// 83, green 109 and blue 254.
static const std::string kSapphireColorJsonSetting = "#536dfe";
static const std::string kTealColorJsonSetting = "#64ffda";
static const std::string kYellowColorJsonSetting = "#ffff00";
static const std::string kOrangeColorJsonSetting = "#ffab40";
static const std::string kLimeColorJsonSetting = "#b2ff59";
static const std::string kPurpleColorJsonSetting = "#7c4dff";
static const std::string kRedColorJsonSetting = "#ff4081";

// ============================================================================
// XML names of the camera's metadata: elements, item names and item values.

// Document and message structure.
static const std::string kXmlNodeMetadataStream = "MetadataStream";
static const std::string kXmlNodeVideoAnalytics = "VideoAnalytics";
// Element names are kept without a namespace prefix. A tag read as "tt:Frame" is not equal to
// "Frame", so the prefix has to be removed, or ignored by the parser, before comparing.
static const std::string kXmlNodeFrame = "Frame";
static const std::string kXmlNodeEvent = "Event";
static const std::string kXmlNodeValueExtension = "Extension";
static const std::string kXmlNodeValueOverlay = "Overlay";
static const std::string kXmlNodeNotificationMessage = "NotificationMessage";
static const std::string kXmlNodeTopic = "Topic";
// In ONVIF notifications this name occurs at two levels: a "Message" inside "NotificationMessage"
// wraps a second "Message" from another namespace. With prefixes dropped both look alike, so the
// level reached while walking down the tree decides which one is meant.
static const std::string kXmlNodeMessage = "Message";
static const std::string kXmlNodeShape = "Shape";
static const std::string kXmlNodeClass = "Class";
// A value, not an element: in ONVIF, "PropertyOperation" is an attribute of the inner message, and
// "Changed" is what it holds when the state of a property changes. Its other standard values are
// "Initialized" and "Deleted".
static const std::string kXmlNodeChanged = "Changed";
static const std::string kXmlNodeKey = "Key";
static const std::string kXmlNodeData = "Data";
static const std::string kXmlNodeSource = "Source";
static const std::string kXmlNodeSimpleItem = "SimpleItem";
static const std::string kXmlNodeElementItemMessage = "ElementItem";
static const std::string kXmlNodeType = "Type";
// On a "SimpleItem" these two are attributes: "Name" says which item it is, for example
// "IsInside", and "Value" carries its state as text. The item names further down are therefore
// compared with the content of "Name" and not with tag names.
static const std::string kXmlNodeName = "Name";
static const std::string kXmlNodeValue = "Value";
static const std::string kXmlNodeUTCTime = "UtcTime";
static const std::string kXmlNodeValueVSConfigToken = "VideoSourceConfigurationToken";
static const std::string kXmlNodeValueVS = "VideoSource";
static const std::string kXmlNodeValueObjectId = "ObjectId";
static const std::string kXmlNodeValueObjectType = "ObjectType";
static const std::string kXmlNodeValueObject = "Object";
static const std::string kXmlNodeValueDelete = "Delete";
static const std::string kXmlNodeValueObjectTree = "ObjectTree";
static const std::string kXmlNodePropertyOperation = "PropertyOperation";

// State and count items; "IsOutsize" and "IsOutSide" are distinct item names.
static const std::string kXmlNodeValueIsInside = "IsInside";
static const std::string kXmlNodeValueIsOutside = "IsOutsize";
// The identifiers of this constant and the one above differ only in the case of one letter, yet
// their texts are "IsOutSide" and "IsOutsize". Using the wrong one still compiles and then simply
// finds no item.
static const std::string kXmlNodeValueIsOutSide = "IsOutSide";
static const std::string kXmlNodeValueIsFalling = "IsFalling";
static const std::string kXmlNodeValueIsFighting = "IsFighting";
static const std::string kXmlNodeValueIsRunning = "IsRunning";
static const std::string kXmlNodeValueIsOverLimit = "IsOverLimit";
static const std::string kXmlNodeValueIsObjectsAccess = "IsObjectsAccess";
static const std::string kXmlNodeValueSince = "Since";
static const std::string kXmlNodeValueTimeStamp = "TimeStamp";
static const std::string kXmlNodeValueState = "State";
static const std::string kXmlNodeValueCount = "Count";

// Object classes, attributes and attribute values.
static const std::string kXmlNodeValueClassTypes = "ClassTypes";
static const std::string kXmlNodeValueLikelihood = "Likelihood";
static const std::string kXmlNodeValueHumanBody = "HumanBody";
static const std::string kXmlNodeValueClothing = "Clothing";
static const std::string kXmlNodeValueTops = "Tops";
static const std::string kXmlNodeValueBottoms = "Bottoms";
static const std::string kXmlNodeValueCategory = "Category";
static const std::string kXmlNodeValueColorCluster = "ColorCluster";
static const std::string kXmlNodeValueBelonging = "Belonging";
static const std::string kXmlNodeValueColor = "Color";
static const std::string kXmlNodeValueColorName = "ColorName";
static const std::string kXmlNodeValueGender = "Gender";
static const std::string kXmlNodeValueX = "X";
static const std::string kXmlNodeValueY = "Y";
static const std::string kXmlNodeValueZ = "Z";
static const std::string kXmlNodeValueMale = "Male";
// Compare gender values as whole strings. Once text has passed through toLower, "female" contains
// "male" and "woman" contains "man", so a substring test would give the wrong answer.
static const std::string kXmlNodeValueFemale = "Female";
static const std::string kXmlNodeValueMan = "Man";
static const std::string kXmlNodeValueWoman = "Woman";
static const std::string kXmlNodeValueOther = "Other";
static const std::string kXmlNodeValueIsBag = "IsBag";
static const std::string kXmlNodeValueBag = "Bag";
// The point is an ordinary character of this name, not a step between two elements. Splitting the
// text at points would break it into "Bag" and "Type", which are both names in this list already.
static const std::string kXmlNodeValueBagType = "Bag.Type";
static const std::string kXmlNodeValueBagCategory = "BagCategory";
static const std::string kXmlNodeValueIsOpticals = "IsOpticals";
static const std::string kXmlNodeValueGlasses = "Glasses";
static const std::string kXmlNodeValueIsHat = "IsHat";
static const std::string kXmlNodeValueHat = "Hat";
static const std::string kXmlNodeValueTopsCategory = "TopsCategory";
static const std::string kXmlNodeValueTopsColor = "TopsColor";
static const std::string kXmlNodeValueLongSleever = "LongSleeve";
static const std::string kXmlNodeValueShortSleeve = "ShortSleeve";
static const std::string kXmlNodeValueSleeveless = "Sleeveless";
static const std::string kXmlNodeValueLong = "Long";
// "Long" and "Short" are also the beginnings of "LongSleeve" and "ShortSleeve". A value has to be
// matched in full, or a sleeve length is taken for the shorter word.
static const std::string kXmlNodeValueShort = "Short";
static const std::string kXmlNodeValueNoSkirt = "NoSkirt";
// An XML tag or attribute name cannot contain spaces, so this text and the other clothing names
// with spaces can only stand as content or as a displayed name. They are not interchangeable with
// "TopsColor" and its like.
static const std::string kXmlNodeValueTopClothingColor = "Top Clothing Color";
static const std::string kXmlNodeValueTopClothingLength = "Top Clothing Length";
static const std::string kXmlNodeValueBottomsCategory = "BottomsCategory";
static const std::string kXmlNodeValueBottomsColor = "BottomsColor";
static const std::string kXmlNodeValueBottomClothingColor = "Bottom Clothing Color";
static const std::string kXmlNodeValueBottomClothingType = "Bottom Clothing Type";
static const std::string kXmlNodeValueIsReflectiveVest = "IsReflectiveVest";
static const std::string kXmlNodeValueReflectiveVest = "ReflectiveVest";
static const std::string kXmlNodeValueOpticals = "Opticals";
static const std::string kXmlNodeValueAccessory = "Accessory";
static const std::string kXmlNodeValueWear = "Wear";
static const std::string kXmlNodeValueAge = "Age";
static const std::string kXmlNodeValueIntRange = "IntRange";
static const std::string kXmlNodeValueMin = "Min";
// "Min" and "Max" are generic names that gain a meaning only from the element round them. Look
// them up inside the range being read, not across the whole document.
static const std::string kXmlNodeValueMax = "Max";
static const std::string kXmlNodeValueChild = "Child";
static const std::string kXmlNodeValueYoung = "Young";
static const std::string kXmlNodeValueTeenager = "Teenager";
static const std::string kXmlNodeValueAdult = "Adult";
static const std::string kXmlNodeValueMiddleAged = "Middle-aged";
static const std::string kXmlNodeValueSenior = "Senior";
static const std::string kXmlNodeValueLabel = "Label";
// Ends in "Label", which is a name of its own above. A search by ending would return both, so
// compare complete names.
static const std::string kXmlNodeValueLicensePlateLabel = "LicensePlateLabel";
static const std::string kXmlNodeValueVehicleColor = "VehicleColor";
static const std::string kXmlNodeValueVehicleOrientation = "VehicleOrientation";
static const std::string kXmlNodeValueLicensePlateInfo = "LicensePlateInfo";
static const std::string kXmlNodeValueVehicleInfo = "VehicleInfo";
static const std::string kXmlNodeValuePlateNumber = "PlateNumber";
static const std::string kXmlNodeValueVehicleType = "VehicleType";
static const std::string kXmlNodeValueVehicleBrand = "VehicleBrand";
static const std::string kXmlNodeValueBrand = "Brand";
static const std::string kXmlNodeValueImage = "Image";
static const std::string kXmlNodeValueAppearance = "Appearance";
static const std::string kXmlNodeValueBoundingBox = "BoundingBox";
static const std::string kXmlNodeValueRectangle = "Rectangle";

// Bounding-box edges.
static const std::string kXmlNodeValueLeft = "left";
// The four edges are in small letters while the element names are capitalised. XML names are
// case-sensitive, so "Top" would not find this value.
static const std::string kXmlNodeValueTop = "top";
static const std::string kXmlNodeValueRight = "right";
static const std::string kXmlNodeValueBottom = "bottom";

// ============================================================================
// Rule-engine topics of the camera's notification messages.

static const std::string kInstrusionTopic = "tns1:RuleEngine/FieldDetector/ObjectsInside";
static const std::string kLineDetectTopic = "tns1:RuleEngine/LineDetector/Crossed";
// The last part, "Crossed", is shared with the single line topic, and "LineDetector/Crossed"
// occurs inside this text as well. Match the complete topic, or at least from "RuleEngine/" on, to
// keep the two line rules apart.
static const std::string kDoubleLineTopic = "tns1:RuleEngine/DoubleLineDetector/Crossed";
static const std::string kMultiLoiterTopic = "tns1:RuleEngine/MultiLoiterDetector/ManyObjectIsLoitering";
static const std::string kPeopleCountTopic = "tns1:RuleEngine/CountAggregation/Counter";
static const std::string kRetrogradeTopic = "tns1:RuleEngine/DeclarativeMotionDetector/MotionMatched";
// Ends in "ObjectsInside", as the intrusion topic does. The detector name in the middle is the
// only difference, so a handler chosen by the last part would report one rule as the other.
static const std::string kEnterAreaTopic = "tns1:RuleEngine/EnterArea/ObjectsInside";
static const std::string kLeaveAreaTopic = "tns1:RuleEngine/LeaveArea/ObjectsOutside";
static const std::string kSmartMotionTopic = "tns1:RuleEngine/SmartMotionDetector/Motion";
static const std::string kNoParkingTopic = "tns1:RuleEngine/NoParkingDetector/Illegimate";
static const std::string kFallTopic = "tns1:RuleEngine/FallingDetector/Falling";
static const std::string kFightTopic = "tns1:RuleEngine/FightingDetector/Fighting";
static const std::string kRunningTopic = "tns1:RuleEngine/RunningDetector/Running";
// For several rules the state item is the topic's last part with "Is" in front: "OverLimit" goes
// with "IsOverLimit", and "Falling" with "IsFalling". The smoking, fire and thermal topics already
// have "Is" in the topic itself, so the prefix must not be added to them.
static const std::string kQuelenTopic = "tns1:RuleEngine/CountOverLimit/OverLimit";
static const std::string kPeriIntrusTopic = "tns1:RuleEngine/PeriFieldDetector/ObjectsAccess";
static const std::string kSmokerTopic = "tns1:RuleEngine/SmokingDetector/IsSmoking";
static const std::string kSmokeFlameTopic = "tns1:RuleEngine/FireSmokeDetector/IsFireSmoke";
static const std::string kFireSpotTopic = "tns1:RuleEngine/SmallFireDetector/IsSmallFire";
static const std::string kObjectTopic = "tns1:RuleEngine/ObjectDetection/Object";
static const std::string kLPRObjectTopic = "tns1:RuleEngine/Recognition/LicensePlate";
// The thermal topics follow one pattern: "tns1:RuleEngine/", the rule key, "Detector/Is" and the
// key again. For "ThresholdAlarm" that gives "ThresholdAlarmDetector/IsThresholdAlarm". A renamed
// thermal key therefore also needs its topic looked at, since the two are stored separately.
static const std::string kThresholdAlarmTopic = "tns1:RuleEngine/ThresholdAlarmDetector/IsThresholdAlarm";
static const std::string kThresholdWarningTopic = "tns1:RuleEngine/ThresholdWarningDetector/IsThresholdWarning";
static const std::string kTemperatureDifferenceAlarmTopic = "tns1:RuleEngine/TemperatureDifferenceAlarmDetector/IsTemperatureDifferenceAlarm";
static const std::string kTemperatureDifferenceWarningTopic = "tns1:RuleEngine/TemperatureDifferenceWarningDetector/IsTemperatureDifferenceWarning";
static const std::string kTemperatureSectionAlarmTopic = "tns1:RuleEngine/TemperatureSectionAlarmDetector/IsTemperatureSectionAlarm";
static const std::string kTemperatureRiseAlarmTopic = "tns1:RuleEngine/TemperatureRiseAlarmDetector/IsTemperatureRiseAlarm";
static const std::string kTemperatureRiseWarningTopic = "tns1:RuleEngine/TemperatureRiseWarningDetector/IsTemperatureRiseWarning";
static const std::string kAlarmConfigurationTopic = "tns1:RuleEngine/AlarmConfigurationDetector/IsAlarmConfiguration";
static const std::string kTemperatureParameterTopic = "tns1:RuleEngine/TemperatureParameterDetector/IsTemperatureParameter";
static const std::string kAmbientTemperatureTopic = "tns1:RuleEngine/AmbientTemperatureDetector/IsAmbientTemperature";
static const std::string kPrivacyZoneMaskingTopic = "tns1:RuleEngine/PrivacyZoneMaskingDetector/IsPrivacyZoneMasking";
static const std::string kVersionInformationTopic = "tns1:RuleEngine/VersionInformationDetector/IsVersionInformation";
static const std::string kLedControlTopic = "tns1:RuleEngine/LedControlDetector/IsLedControl";

// ============================================================================
// Object type names (class names) of the camera's object metadata.

static const std::string kFace = "Face";
static const std::string kPerson = "Person";
// "Human" and "Person" are separate class names, as are "HumanFace" and "Face". "Human" is also
// the beginning of "HumanFace", so a prefix test would count a face as a body.
static const std::string kHuman = "Human";
static const std::string kHumanFace = "HumanFace";
static const std::string kVehicle = "Vehicle";
static const std::string kCar = "Car";
static const std::string kBus = "Bus";
static const std::string kTruck = "Truck";
static const std::string kFire = "Fire";
static const std::string kMotorcycle = "Motorcycle";
static const std::string kLicensePlate = "LicensePlate";

// ============================================================================
// Event captions and miscellany.

// An event caption is the rule key followed by one of these.
static const std::string kEventCaptionStart = ":STARTED";
// The colon is part of the suffix, so a caption is the key and this text with nothing between:
// "LineCrossing:FINISHED". A started event and its end differ in this part alone.
static const std::string kEventCaptionEnd = ":FINISHED";

// Flag texts.
static const std::string kTrue = "true";
// Flags are compared as text, so "False" or "0" is not equal to this value. Code that tests for
// one of the two words should decide what any other text counts as.
static const std::string kFalse = "false";

// Model prefix and error captions.
static const std::string kProductModelCommon = "QZ-";
static const std::string kEngineErr = "Error message from Engine";
static const std::string kDeviceAgentErr = "Error message from DeviceAgent";

// ============================================================================
// Camera CGI keys: query parameters of set commands and keys of answer lines.

// Thermal alarm areas; PointX/PointY differ from the region lists' pointX/pointY.
static const std::string kSourceType = "sourceType";
static const std::string kAreaFlag = "areaFlag";
// Also the start of "areaIdDisplayMode". Searching an answer for the bare key can stop at the
// wrong entry; with the equals sign included, "areaId=" does not match "areaIdDisplayMode=".
static const std::string kAreaId = "areaId";
static const std::string kAreaName = "areaName";
static const std::string kAreaShapeType = "areaShapeType";
static const std::string kAlarmType = "alarmType";
static const std::string kWarningValue = "warningValue";
static const std::string kAlarmValue = "alarmValue";
static const std::string kAlarmMaxValue = "alarmMaxValue";
static const std::string kTimeDuration = "timeDuration";
static const std::string kEmissivity = "emissivity";
static const std::string kTargetSpace = "targetSpace";
static const std::string kReflectTempEnable = "reflectTempEnable";
static const std::string kReflectTempValue = "reflectTempValue";
static const std::string kIgnoreObjectMode = "ignoreObjectMode";
static const std::string kAlarmFlag = "alarmFlag";
static const std::string kMaskEnable = "maskEnable";
static const std::string kGroupId = "groupId";
static const std::string kQZPointCoordinateCount = "QZPointCoordinateCount";
// This point list is framed by "Start" and "Next", where the region and schedule lists have
// "Begin" and "next_...URL". A helper that builds the frame from a stem for those lists would form
// the wrong keys here.
static const std::string kQZPointCoordinateStart = "QZPointCoordinateStart";
static const std::string kQZPointCoordinateNext = "QZPointCoordinateNext";
static const std::string kQZPointCoordinateEnd = "QZPointCoordinateEnd";
// The "2" is only in the constant's name, to keep it apart from the one for "pointX"; the text
// itself has no number. In the line keys, by contrast, the "2" is part of what is sent.
static const std::string kPointX2 = "PointX";
static const std::string kPointY2 = "PointY";

// Rule parameters, abilities and alarm actions.
static const std::string kMaxRegionNum = "maxRegionNum";
static const std::string kMinLoiterTime = "minLoiterTime";
static const std::string kMinTimeMin = "minTimeMin";
static const std::string kMinTimeMax = "minTimeMax";
static const std::string kMinimun = "minNum";
// The limits of a count are not its key with an ending: the value is "minNum" but its bounds are
// "minimumMin" and "minimumMax". The maximum follows the same scheme with "maxNum", "maximumMin"
// and "maximumMax".
static const std::string kMinimunMin = "minimumMin";
static const std::string kMinimunMax = "minimumMax";
static const std::string kMaximun = "maxNum";
static const std::string kMaximunMin = "maximumMin";
static const std::string kMaximunMax = "maximumMax";
static const std::string kEnableFlag = "enableFlag";
static const std::string kDraw = "draw";
static const std::string kOsdEnable = "OSDEnable";
static const std::string kMinLeftTime = "minLeftTime";
// Capitals are mixed within this group: this key begins with one, while "minLeftTime" before it
// does not. The texts go into queries as they stand, so do not bring them to a common style.
static const std::string kClearStatisticsInterval = "ClearStatisticsInterval";
static const std::string kReginType = "RegionType";
static const std::string kCorrectionEnable = "CorrectionEnable";
static const std::string kCorrectionValue = "CorrectionValue";
static const std::string kAlarmEnbale = "AlarmEnable";
static const std::string kAlarmThreshould = "AlarmThreshold";
// Differs from the thermal key "AlarmInterval" in the first letter only. If an answer is lowered
// before it is searched, the two can no longer be told apart.
static const std::string kAlarmInterval = "alarmInterval";
static const std::string kSensitivity = "sensitivity";
static const std::string kTargetTypeEnable = "targetTypeEnable";
// The beginning of "targetTypeEnable". Include the equals sign when searching, so that the type
// itself is read and not its switch.
static const std::string kTargetType = "targetType";
static const std::string kForbiddenTypeEnable = "forbiddenTypeEnable";
static const std::string kAlarmOutCount = "alarmOutCount";
// Two other keys start with this one, "alarmOutCount" and "alarmOut2". The first output has no
// number and the second has a "2", so numbering from 1 would produce "alarmOut1", which is not
// defined here.
static const std::string kAlarmOut = "alarmOut";
static const std::string kAlarmOut2 = "alarmOut2";
static const std::string kAlarmRecord = "alarmRecord";
static const std::string kAlarmSMTP = "alarmSMTP";
static const std::string kAlarmFTP = "alarmFTP";
static const std::string kAlarmSound = "alarmSound";
static const std::string kAlarmLED = "alarmLED";
static const std::string kAlarmSnap = "alarmSnap";

// Alarm linkage.
static const std::string kAlarmLinkageBegin = "AlarmLinkageBegin";
// A marker of the linkage list, along with the begin and end keys. It is formed like the region
// list's marker, "next_" + name + "URL", but this list has no count key among these constants.
static const std::string kNextAlarmLinkageURL = "next_AlarmLinkageURL";
static const std::string kAlarmLinkageEnd = "AlarmLinkageEnd";
static const std::string kActionID = "ActionID";
static const std::string kActionType = "ActionType";

// Thermal imager, display, LED and version.
static const std::string kIsOpenTemperatureMeasure = "IsOpenTemperatureMeasure";
static const std::string kTemperatureUnit = "TemperatureUnit";
static const std::string kLengthUnit = "lengthUnit";
// The camera key and the setting suffix ".cavityTemperature" are spelled differently beyond their
// first letter. Take each from its own constant; one cannot be computed from the other.
static const std::string kCavityTemoperature = "CavityTemoperature";
static const std::string kPhysicsinfo = "Physicsinfo";
static const std::string kAreaIdDisplayMode = "areaIdDisplayMode";
static const std::string kTempConsumeMode = "tempConsumeMode";
static const std::string kTransmissivity = "Transmissivity";
// Occurs at the end of "areaIdDisplayMode" too, so even "DisplayMode=" is found inside
// "areaIdDisplayMode=". An equals sign is not enough here: the character before the key must be
// checked as well, or the line compared from its start.
static const std::string kDisplayMode = "DisplayMode";
static const std::string kOSDFontBorderEnable = "OSDFontBorderEnable";
static const std::string kFontSizeMode = "FontSizeMode";
static const std::string kAreaFeatureTemprShowMode = "AreaFeatureTemprShowMode";
static const std::string kThermalMeasureMode = "ThermalMeasureMode";
static const std::string kIsDisplayAlarmArea = "IsDisplayAlarmArea";
static const std::string kThermalAlarmInterval = "AlarmInterval";
static const std::string kAlarmDelay = "AlarmDelay";
static const std::string kTemperatureMax = "TemperatureMax";
// "DrcModeTemperatureMin" ends in this key, and "DrcModeTemperatureMax" in the one above. A search
// for "TemperatureMin=" can therefore return the other range's limit unless the match begins at
// the start of a key.
static const std::string kTemperatureMin = "TemperatureMin";
static const std::string kMaptoOpticalMode = "MaptoOpticalMode";
static const std::string kPreventOverheatMode = "PreventOverheatMode";
static const std::string kAutoMasking = "AutoMasking";
static const std::string kDrcMode = "DrcMode";
static const std::string kDrcModeTemperatureMin = "DrcModeTemperatureMin";
static const std::string kDrcModeTemperatureMax = "DrcModeTemperatureMax";
// The same three bands as in the settings, with a capital first letter: ".largeEnable" there is
// "LargeEnable" here. Only the range band has separate minimum and maximum temperatures.
static const std::string kLargeEnable = "LargeEnable";
static const std::string kLargeTemperature = "LargeTemperature";
static const std::string kLargeColor_R = "LargeColor_R";
static const std::string kLargeColor_G = "LargeColor_G";
static const std::string kLargeColor_B = "LargeColor_B";
static const std::string kRangeEnable = "RangeEnable";
static const std::string kRangeMinTemperature = "RangeMinTemperature";
static const std::string kRangeMaxTemperature = "RangeMaxTemperature";
static const std::string kRangeColor_R = "RangeColor_R";
static const std::string kRangeColor_G = "RangeColor_G";
static const std::string kRangeColor_B = "RangeColor_B";
static const std::string kSmallEnable = "SmallEnable";
static const std::string kSmallTemperature = "SmallTemperature";
static const std::string kSmallColor_R = "SmallColor_R";
static const std::string kSmallColor_G = "SmallColor_G";
static const std::string kSmallColor_B = "SmallColor_B";
static const std::string kRawUploadInterval = "RawUploadInterval";
static const std::string kEnvironmentTemperature = "environmentTemperature";
static const std::string kSelfAdaptiveEnvironmentTemperature = "selfAdaptiveEnvironmentTemperature";
static const std::string kShieldEnable = "shieldEnable";
static const std::string kShowShieldEnable = "showShieldEnable";
static const std::string kVersion = "Version";
static const std::string kSequence = "Sequence";
// A very short key that is also the tail of "ActionID", so "ID=" is found inside "ActionID=".
// Match it from the start of a key only.
static const std::string kLedID = "ID";
static const std::string kBrightness = "Brightness";
static const std::string kFlickerInterval = "FlickerInterval";

// Region and point lists.
static const std::string kAreaParamAction = "areaParamAction";
static const std::string kRegionCount = "regionCount";
// The region, point, weekday and motion area lists share one frame made from a stem: for "region"
// it is "regionCount", "regionBegin", "next_regionURL" and "regionEnd". The count and the entries
// between the markers have to agree, so when entries are cut the count must be cut with them.
static const std::string kRegionRegin = "regionBegin";
static const std::string kRegionEnd = "regionEnd";
static const std::string kRegionNextURL = "next_regionURL";
static const std::string kPointCount = "pointCount";
static const std::string kPointBegin = "pointBegin";
static const std::string kPointNextURL = "next_pointURL";
static const std::string kPointEnd = "pointEnd";
// Carries no index, so when several points are listed the same key repeats and a point is known
// only by its position between the markers. Reading such a list into a map by key would keep a
// single point.
static const std::string kPointX = "pointX";
static const std::string kPointY = "pointY";

// Motion detection areas of the fire and smoke rules.
static const std::string kMotionDetectionAreaCount = "motionDetectionAreaCount";
static const std::string kMotionDetectionAreaBegin = "motionDetectionAreaBegin";
static const std::string kMotionDetectionAreaNextURL = "next_motionDetectionAreaURL";
static const std::string kMotionDetectionAreaEnd = "motionDetectionAreaEnd";
// The text is "motionDetectionAction", without the "Area" that the other keys of this list have.
// Building it from their common stem would give a different key.
static const std::string kMotionDetectionAreaAction = "motionDetectionAction";

// Boxes of the fire spot rule.
static const std::string kTopX = "topX";
static const std::string kTopY = "topY";
// These boxes are described by a top position and a size, whereas the metadata's bounding boxes
// give four edges. Going from edges to a size takes a subtraction: left 10 and right 30 make a
// width of 20.
static const std::string kWidth = "width";
static const std::string kHeight = "height";

// Lines of the line rules.
static const std::string kIsBidirection = "isBidirection";
static const std::string kTriggerDirection = "triggerDirection";
// The second line's keys are the first line's with "2" added, here and in the coordinates below.
// Each first-line key is thus a prefix of its partner, and a search without the equals sign may
// read the wrong line.
static const std::string kTriggerDirection2 = "triggerDirection2";
static const std::string kLineCrossingStartX = "lineCrossStartX";
static const std::string kLineCrossingStartY = "lineCrossStartY";
static const std::string kLineCrossingEndX = "lineCrossEndX";
static const std::string kLineCrossingEndY = "lineCrossEndY";
static const std::string kLineCrossingStartX2 = "lineCrossStartX2";
static const std::string kLineCrossingStartY2 = "lineCrossStartY2";
static const std::string kLineCrossingEndX2 = "lineCrossEndX2";
static const std::string kLineCrossingEndY2 = "lineCrossEndY2";

// Weekly schedules.
static const std::string kWeekDayCount = "weekDayCount";
static const std::string kWeekDayBegin = "weekDayBegin";
// The count, begin and end markers of the schedule all start with this key. Compare it in full, or
// "weekDayCount" is taken for a day.
static const std::string kWeekDay = "weekDay";
static const std::string kNextWeekDayUrl = "next_weekDayURL";
static const std::string kWeekDayEnd = "weekDayEnd";
static const std::string kStartTime = "startTime";
// Serves both schedule forms: addScheduleToStr uses the time keys plain, and addScheduleNumToStr
// adds the weekday's number, so the third would be "endTime3". The key must therefore stay free of
// any ending of its own.
static const std::string kEndTime = "endTime";

} // namespace nx::vms_server_plugins::analytics
