// Record kinds of the navigators' fixed, folder and category nodes (CItemInfo::kind). The
// numbers are stored in records that the ECU view shares, so they never change.
#pragma once

namespace navkind {
// Category Navigator: the fixed location nodes.
constexpr int OdxRoot = 257, Pdx = 258, MultipleEcuJobSpecs = 259, Flash = 260, ComparamSpecs = 261,
              ComparamSubsets = 262, VehicleInfoSpecs = 263, LayerContainers = 264, SharedData = 265,
              Protocols = 266, FunctionalGroups = 267, BaseVariants = 268, EcuVariants = 269,
              EcuConfigs = 270, FunctionDictionaries = 271;

// Data Navigator: folders below an element's node.
constexpr int PhysMems = 272, Mems = 273, Sessions = 274, DataBlocks = 275, FlashDatas = 276,
              VehicleConnectors = 277, PhysicalVehicleLinks = 278, LogicalLinks = 279, EcuGroups = 280;

// Data Navigator: the categories (283-287, 310, 329, 341 and 342 are not used).
constexpr int EcuMems = 281, EcuMemConnectors = 282, ProtStacks = 288, Comparams = 289,
              ComplexComparams = 290, DataObjectProps = 291, UnitSpec = 292, Units = 293, UnitGroups = 294,
              PhysicalDimensions = 295, InfoComponents = 296, VehicleInformations = 297, FunctClasses = 298,
              Ablocks = 299, DataDictionarySpec = 300, Dtcs = 301, EnvDataDescs = 302,
              DictionaryDataObjectProps = 303, Structures = 304, StaticFields = 305, DynamicLengthFields = 306,
              DynamicEndmarkerFields = 307, EndOfPduFields = 308, Muxes = 309, EnvDatas = 311, Tables = 312,
              DiagComms = 313, DiagServices = 314, SingleEcuJobs = 317, Requests = 318, PosResponses = 319,
              NegResponses = 320, GlobalNegResponses = 321, StateCharts = 322, Libraries = 323,
              AdditionalAudiences = 324, ImportRefs = 325, DiagVariables = 326, VariableGroups = 327,
              ComparamRefs = 328, ParentRefs = 330, BaseVariantPatterns = 331, EcuVariantPatterns = 332,
              SubComponents = 333, DynDefinedSpec = 334, ConfigDatas = 335, ConfigDataDictionarySpec = 336,
              FunctionNodes = 338, MultipleEcuJobs = 343;

// Data Navigator: folders of the category range below an element's node.
constexpr int ConfigRecords = 337, FunctionOutParams = 339, FunctionInParams = 340;
}  // namespace navkind
