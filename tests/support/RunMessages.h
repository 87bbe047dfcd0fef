#pragma once
// The generation run's own messages, written out here as the operator reads them, so that a
// changed text fails the tests.
#include <QString>

namespace RunMessages {
inline const QString kNoModeSetting = QStringLiteral("没有设置仓库接口模式，不能生成营业销售单！");
inline const QString kNotCloudWarehouse = QStringLiteral("仓库接口模式不是云仓库，不能生成营业销售单！");
inline const QString kNoBusinessData = QStringLiteral("没有此日期的营业数据，不能生成营业销售单！");
inline const QString kDocumentsExist = QStringLiteral("已经有此日期的营业销售单数据了，不能再次生成营业销售单！");
inline const QString kNoLinkedOutlet = QStringLiteral("出品点没有关联云端仓库，不能生成营业销售单！");
inline const QString kDone = QStringLiteral("数据生成完成！");
}
